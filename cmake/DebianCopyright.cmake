# Writes Debian's machine-readable copyright file from LICENSE: the holder from its Copyright line, and
# the licence text below it, each line indented by one space and each empty line a lone " .".
# Set by the caller: licence_file, output, homepage.
file(READ "${licence_file}" licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" holder_line "${licence}")
set(holder "${CMAKE_MATCH_1}")
string(FIND "${licence}" "${holder_line}" at)
string(LENGTH "${holder_line}" length)
math(EXPR after "${at} + ${length}")
string(SUBSTRING "${licence}" ${after} -1 text)
string(STRIP "${text}" text)
string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
file(WRITE "${output}" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Quillory
Source: ${homepage}

Files: *
Copyright: ${holder}
License: Expat
 ${text}
")
