# Fails when any ctest entry of the build has no label: `ctest -L` would never run it.
# Run as cmake -DCTEST=<ctest> -DBUILD=<build folder> -P check_labels.cmake.
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N -LE . OUTPUT_VARIABLE listed RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT listed MATCHES "Total Tests: 0")
  message(FATAL_ERROR "ctest entries without a label (give each one in its CMakeLists.txt):\n${listed}")
endif()
