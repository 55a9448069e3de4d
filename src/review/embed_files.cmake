# Writes a C++ header holding files' bytes as char arrays, run as
#   cmake -DOUTPUT=header.h -DNAMES=kA,kB -DFILES=a.css,b.js -P embed_files.cmake
# Each array ends with a NUL that is not part of the file (its size is
# sizeof - 1).
string(REPLACE "," ";" NAMES "${NAMES}")
string(REPLACE "," ";" FILES "${FILES}")
list(LENGTH NAMES count)
math(EXPR last "${count} - 1")
set(text "// Generated from the page's style and script; do not edit.\n#pragma once\n\n")
string(APPEND text "#include <string_view>\n\nnamespace orv::review {\n")
foreach(i RANGE ${last})
  list(GET NAMES ${i} name)
  list(GET FILES ${i} file)
  file(READ "${file}" bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
  string(APPEND text "inline constexpr char ${name}Bytes[] = {\n${bytes}'\\0'};\n")
  string(APPEND text "inline constexpr std::string_view ${name}{${name}Bytes, sizeof ${name}Bytes - 1};\n")
endforeach()
string(APPEND text "}  // namespace orv::review\n")
file(WRITE "${OUTPUT}" "${text}")
