# Runs textconv on small inputs and compares the bytes it writes.
# Needs -DTEXTCONV=<program> -DWORK=<scratch folder>.
file(MAKE_DIRECTORY ${WORK})

function(expect_conversion name input_hex expected_hex)
  # printf writes the input bytes: CMake strings cannot hold every byte.
  set(bytes "")
  string(LENGTH "${input_hex}" len)
  if(len GREATER 0)
    math(EXPR last "${len} - 2")
    foreach(i RANGE 0 ${last} 2)
      string(SUBSTRING "${input_hex}" ${i} 2 byte)
      string(APPEND bytes "\\x${byte}")
    endforeach()
  endif()
  execute_process(COMMAND printf "${bytes}" OUTPUT_FILE ${WORK}/${name}.in)
  execute_process(COMMAND ${TEXTCONV} ${WORK}/${name}.in ${WORK}/${name}.out RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: textconv failed: ${err}")
  endif()
  file(READ ${WORK}/${name}.out got HEX)
  if(NOT got STREQUAL expected_hex)
    message(FATAL_ERROR "${name}: expected ${expected_hex}, got ${got}")
  endif()
endfunction()

# "ą\nb" -> E0 CR LF 'b' CR LF
expect_conversion(lf "c4850a62" "e00d0a620d0a")
# CR LF, lone CR, byte order mark, Š and ž
expect_conversion(mixed "efbbbf610d0ac5a00dc5be0d0a" "610d0ad00d0afe0d0a")
# a blank line inside is kept, an empty file stays empty
expect_conversion(blank "610a0a62" "610d0a0d0a620d0a")
expect_conversion(empty "" "")

# A character outside the code page is refused with its line and column, and nothing is written.
execute_process(COMMAND printf "ok\\nab\\xd0\\x96\\n" OUTPUT_FILE ${WORK}/bad.in)
file(REMOVE ${WORK}/bad.out)
execute_process(COMMAND ${TEXTCONV} ${WORK}/bad.in ${WORK}/bad.out RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "bad.in:2:3:" OR EXISTS ${WORK}/bad.out)
  message(FATAL_ERROR "refusal expected naming line 2, column 3; got rc=${rc}: ${err}")
endif()
