# Writes the classroom's script (OUT) from SCRIPTS in order (joined by |), its white space and comments
# taken out by emscripten's optimizer (OPTIMIZER, run by NODE), whole or not at all.
set(joined "")
string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
foreach(script IN LISTS SCRIPTS)
  file(READ ${script} text)
  string(APPEND joined "${text}\n")
endforeach()
file(WRITE ${OUT}.joined.js "${joined}")
execute_process(COMMAND ${NODE} ${OPTIMIZER} ${OUT}.joined.js minifyWhitespace
  OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE failed)
file(REMOVE ${OUT}.joined.js)
if(failed)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "the classroom's script could not be minified (${failed})")
endif()
file(RENAME ${OUT}.tmp ${OUT})
