# The support shared by the tests and the benchmarks that render: the GL error check with the
# main that runs it, the headless device with its pictures and Ref, and the program started
# headless by its own start-up code, the measure of two frames' difference, the PNG reader and the JPEG writer.
add_library(vellmora_picture_difference STATIC ${CMAKE_CURRENT_LIST_DIR}/picture_difference.cpp)
target_include_directories(vellmora_picture_difference PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vellmora_picture_difference PRIVATE vellmora_warnings)

add_library(vellmora_png_file STATIC ${CMAKE_CURRENT_LIST_DIR}/png_file.cpp)
target_include_directories(vellmora_png_file PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vellmora_png_file PUBLIC PNG::PNG GTest::gtest PRIVATE vellmora_warnings)

# libjpeg comes with the layer's texture code.
if(TARGET vellmora_d3dx)
  add_library(vellmora_jpeg_file STATIC ${CMAKE_CURRENT_LIST_DIR}/jpeg_file.cpp)
  target_include_directories(vellmora_jpeg_file PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(vellmora_jpeg_file PUBLIC vellmora_d3dx PRIVATE vellmora_warnings)
endif()

if(TARGET vellmora_d3d9)
  # main of every test program that renders: fails each test during which the layer's GL check
  # found an error (gl_error_check.h).
  add_library(vellmora_gl_test_main STATIC
    ${CMAKE_CURRENT_LIST_DIR}/gl_error_check.cpp ${CMAKE_CURRENT_LIST_DIR}/gl_test_main.cpp)
  target_include_directories(vellmora_gl_test_main PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(vellmora_gl_test_main PUBLIC vellmora_d3d9 GTest::gtest PRIVATE PkgConfig::EPOXY vellmora_warnings)

  add_library(vellmora_d3d9_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/d3d9_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl_state_snapshot.cpp ${CMAKE_CURRENT_LIST_DIR}/present_state_check.cpp)
  target_link_libraries(vellmora_d3d9_test_support PUBLIC vellmora_d3d9 vellmora_gl_test_main PRIVATE vellmora_warnings)
endif()

if(TARGET vellmora_program AND TARGET vellmora_d3dx_effect AND TARGET vellmora_win32)
  add_library(vellmora_headless_program STATIC ${CMAKE_CURRENT_LIST_DIR}/headless_program.cpp)
  target_include_directories(vellmora_headless_program PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(vellmora_headless_program PUBLIC vellmora_program vellmora_platform PRIVATE vellmora_warnings)
endif()
