# Writes the prepared lessons (LESSONS_DIR/*.lesson) as one script for the page:
#   var temporaLessons = [{name: "1-one-cycle.lesson", text: "..."}, ...];
# each lesson on one line, '<' and braces escaped so no text can end the page's script or
# read as a macro of the script's preprocessor.
set(out "// The prepared lessons of lessons/, written at build time.\nvar temporaLessons = [\n")
file(GLOB LESSONS ${LESSONS_DIR}/*.lesson)
list(SORT LESSONS)
foreach(file IN LISTS LESSONS)
  get_filename_component(name ${file} NAME)
  file(READ ${file} text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "<" "\\u003c" text "${text}")
  string(REPLACE "{" "\\u007b" text "${text}")
  string(REPLACE "}" "\\u007d" text "${text}")
  string(APPEND out "  {name: \"${name}\", text: \"${text}\"},\n")
endforeach()
string(APPEND out "];\n")
file(WRITE ${OUT}.tmp "${out}")
file(RENAME ${OUT}.tmp ${OUT})
