# orv_library(NAME DIR DEPS...): one library per subsystem folder; every .cpp
# in the folder belongs to it, headers are included as "dir/Header.h".
function(orv_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# orv_test_code(): for the folders of test programs. They wait on X servers
# and child processes, never on their own speed: unoptimised, they build in
# half the time. The product's libraries they link keep the build's options.
macro(orv_test_code)
  add_compile_options(-O0 -U_FORTIFY_SOURCE)
endmacro()

# orv_use_test_pch(TARGET): most of a test file's compile time goes into
# GoogleTest's headers; every test program shares one precompiled copy.
function(orv_use_test_pch target)
  if(NOT TARGET orv_test_pch)
    set(source ${CMAKE_BINARY_DIR}/orv_test_pch.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "")
    endif()
    add_library(orv_test_pch OBJECT ${source})
    target_link_libraries(orv_test_pch PRIVATE GTest::gtest)
    target_precompile_headers(orv_test_pch PRIVATE <gtest/gtest.h> <string> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM orv_test_pch)
endfunction()

# orv_test(NAME DIR LIBS...): one GoogleTest program per test folder.
function(orv_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  orv_use_test_pch(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${ORV_TEST_PREFIX}${name}."
                       PROPERTIES LABELS unit ENVIRONMENT "ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
