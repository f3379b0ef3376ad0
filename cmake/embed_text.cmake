# Turns a text file into a C++ source holding its bytes, so that the program
# carries the file and reads nothing at run time.
#   cmake -DINPUT=<file> -DOUTPUT=<source.cpp> -DSYMBOL=<name> -P embed_text.cmake
# The source defines tavrin::detail::<SYMBOL>Text (the bytes, then a 0) and
# <SYMBOL>Size (the count without that 0).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Forty bytes a line keeps the generated source readable in a diff tool.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){40})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Generated from ${INPUT} by cmake/embed_text.cmake; edit that file instead.\n"
  "#include <cstddef>\n\n"
  "namespace tavrin::detail {\n\n"
  "extern const unsigned char ${SYMBOL}Text[];\n"
  "extern const std::size_t ${SYMBOL}Size;\n\n"
  "const unsigned char ${SYMBOL}Text[] = {\n    ${bytes}0};\n"
  "const std::size_t ${SYMBOL}Size = ${size};\n\n"
  "}  // namespace tavrin::detail\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
