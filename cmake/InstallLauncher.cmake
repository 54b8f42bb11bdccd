# Run by `cmake --install` (and cpack): writes the launcher with Exec and TryExec naming the installed
# quillory by its absolute path under the prefix of this install, then installs it as any file is
# (DESTDIR and install_manifest.txt included). Set by the caller: launcher_source, launcher_built,
# bindir, datadir.
foreach(dir bindir datadir)
    if(NOT IS_ABSOLUTE "${${dir}}")
        set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
    endif()
endforeach()
get_filename_component(program "${bindir}/quillory" ABSOLUTE)

# Exec is split like a shell line: a path with a space or another reserved character is quoted, with
# \ " ` $ escaped inside the quotes; as a string value each \ is then doubled, and % is a field code.
set(exec "${program}")
if(exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" try_exec "${program}")

file(READ "${launcher_source}" launcher)
# Through placeholders, as a regular expression's replacement would read the backslashes.
string(REGEX REPLACE "\nTryExec=[^\n]*" "" launcher "${launcher}")
string(REGEX REPLACE "\nExec=[^\n]*" "\nTryExec=QUILLORY_TRY_EXEC\nExec=QUILLORY_EXEC" launcher "${launcher}")
string(REPLACE "QUILLORY_TRY_EXEC" "${try_exec}" launcher "${launcher}")
string(REPLACE "QUILLORY_EXEC" "${exec}" launcher "${launcher}")
file(WRITE "${launcher_built}" "${launcher}")
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${launcher_built}")
