# The training run of a profile-guided build (cmake -P; see Pgo.cmake). Starts from no
# counts, converts a generated 6 MB document, the sample and every fixture with the
# instrumented filter in a scratch folder, and touches STAMP.
# Variables: DATA (the counts' folder), RUN (scratch), BUILD (the instrumented build),
# SOURCE (the source tree), STAMP.
file(GLOB_RECURSE old_counts "${DATA}/*.gcda")
if(old_counts)
  file(REMOVE ${old_counts})
endif()
file(REMOVE_RECURSE "${RUN}")
file(MAKE_DIRECTORY "${RUN}/pictures")

execute_process(COMMAND "${BUILD}/rtf2html-training-document" 6
                OUTPUT_FILE "${RUN}/training.rtf" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "the training document could not be made (${made})")
endif()

# Converts one RTF file; returns the filter's exit code in the variable named by code.
function(convert rtf code)
  execute_process(COMMAND "${BUILD}/rtf2html-pack" "${rtf}" OUTPUT_FILE "${RUN}/input.b64"
                  RESULT_VARIABLE packed)
  if(NOT packed EQUAL 0)
    message(FATAL_ERROR "rtf2html-pack failed on ${rtf} (${packed})")
  endif()
  # A bound on each run, so that no input can hold the build up (a result that is not a
  # number then says why the run ended).
  execute_process(COMMAND "${BUILD}/rtf2html" INPUT_FILE "${RUN}/input.b64"
                  OUTPUT_FILE "${RUN}/output.html" WORKING_DIRECTORY "${RUN}/pictures"
                  RESULT_VARIABLE result TIMEOUT 300)
  set(${code} ${result} PARENT_SCOPE)
endfunction()

convert("${RUN}/training.rtf" code)
file(SIZE "${RUN}/output.html" printed)
if(NOT code EQUAL 0 OR printed LESS 1000000)
  message(FATAL_ERROR "the training document did not convert (exit ${code}, ${printed} bytes)")
endif()
# Fixtures that a reader rejects on purpose train the failure paths: their codes vary.
file(GLOB fixtures "${SOURCE}/tests/fixtures/*.rtf")
foreach(rtf "${SOURCE}/samples/sample.rtf" ${fixtures})
  convert("${rtf}" code)
endforeach()

file(REMOVE_RECURSE "${RUN}")
file(TOUCH "${STAMP}")
