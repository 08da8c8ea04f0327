# Builds one layering probe and checks the outcome.
#   BUILD_DIR  the build tree;  TARGET  the probe;  HEADER  the header it includes;
#   EXPECT     "pass" (the header is in reach) or "fail" (it is not, and the build stops
#              exactly because that header cannot be found).
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECT STREQUAL "pass")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build, including ${HEADER}:\n${out}")
  endif()
else()
  if(rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} built, but ${HEADER} should be out of its reach")
  endif()
  string(REPLACE "." "\\." header_re "${HEADER}")
  if(NOT out MATCHES "'?${header_re}'?:? (No such file or directory|file not found)")
    message(FATAL_ERROR "${TARGET} failed, but not for want of ${HEADER}:\n${out}")
  endif()
endif()
message(STATUS "${TARGET}: ${EXPECT} as expected")
