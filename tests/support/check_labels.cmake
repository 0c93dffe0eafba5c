# Fails when any ctest entry of the build has no label: `ctest -L` would never run it.
# Run as cmake -DCTEST=<ctest> -DBUILD=<build folder> -P check_labels.cmake. The listing runs
# from a folder of its own that includes the build's tests, so that its logs do not replace
# those of the ctest run this check is part of.
set(folder ${BUILD}/label-check)
file(WRITE ${folder}/CTestTestfile.cmake "subdirs(\"${BUILD}\")\n")
execute_process(COMMAND ${CTEST} --test-dir ${folder} -N -LE . OUTPUT_VARIABLE listed RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT listed MATCHES "Total Tests: 0")
  message(FATAL_ERROR "ctest entries without a label (give each one in its CMakeLists.txt):\n${listed}")
endif()
execute_process(COMMAND ${CTEST} --test-dir ${folder} -N OUTPUT_VARIABLE all)
if(all MATCHES "Total Tests: 0")
  message(FATAL_ERROR "the build's tests were not found:\n${all}")
endif()
