# cmake -DBUILD_DIR=... -DTARGET=... -DMISSING=header -P MustNotBuild.cmake
# Builds TARGET and passes only if the build fails because MISSING cannot be found: an include
# across a layer is refused by the include directories, not by some other error.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "([.+])" "\\\\\\1" missing_re "${MISSING}")
if(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} built, but it includes ${MISSING}, which it must not see")
endif()
if(NOT "${out}${err}" MATCHES "${missing_re}: No such file or directory|'${missing_re}' file not found")
  message(FATAL_ERROR "${TARGET} failed for another reason than the missing ${MISSING}:\n${out}${err}")
endif()
message(STATUS "${TARGET}: refused, ${MISSING} is out of reach")
