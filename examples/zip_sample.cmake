# Zips every file below SOURCE into ARCHIVE, in sorted order so that the listings never change:
#   cmake -DSOURCE=folder -DARCHIVE=file -P zip_sample.cmake
file(REMOVE ${ARCHIVE})
file(GLOB_RECURSE members RELATIVE ${SOURCE} ${SOURCE}/*)
list(SORT members)
execute_process(COMMAND zip -q -X ${ARCHIVE} ${members} WORKING_DIRECTORY ${SOURCE}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zip failed (${result}): is Debian's zip package installed?")
endif()
