# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on: a stack
# protector, fortified libc calls, format checks, and relocations made read-only and bound at load time
# (BIND_NOW). Its -g and -O2 stay out: the build type chooses those. Not in the checked builds, whose
# sanitizers check more and do not mix with fortified calls.
option(QUILLORY_HARDENING "Build with Debian's hardening flags (where dpkg-buildflags is installed)" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(QUILLORY_HARDENED OFF)
if(QUILLORY_HARDENING AND DPKG_BUILDFLAGS AND NOT (QUILLORY_SANITIZE OR QUILLORY_FUZZ))
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        # Without the reproducible builds' path maps, which name this source folder and so would give
        # every checkout of the project its own compiler command lines.
        execute_process(COMMAND ${CMAKE_COMMAND} -E env
                "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
                "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
        separate_arguments(hardening_${kind} UNIX_COMMAND "${flags}")
    endforeach()
    # Fortified calls need the optimiser; a Debug build would warn at every file.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${hardening_CPPFLAGS}>" ${hardening_CXXFLAGS})
    add_link_options(${hardening_LDFLAGS})
    set(QUILLORY_HARDENED ON)
endif()
