# Helpers that keep every library and test executable alike.
#
# kv_add_library(<name> DIR <folder> [SOURCES <files...>] [EXCLUDE <sub-folder>] [DEPS <targets...>])
#   One static library. With SOURCES, from exactly the files listed (relative to
#   <folder>); without, from every .cpp/.h below <folder> (recursively), except
#   those below <folder>/<sub-folder>. <folder> is the public include root.
# kv_add_tests(<name> DIR <folder> [SOURCES <files...>] [DEPS <targets...>] [LABELS <labels...>])
#   One GoogleTest executable (the listed files, else every .cpp below <folder>),
#   with a shared main that starts a QApplication (offscreen unless a display is
#   set) and points the settings store at a temporary folder.

# Precompiled headers (KV_PCH, on by default): every library and test program
# compiles cmake/KvPrecompiled.h once and every source of it starts from that.
option(KV_PCH "Precompile the common standard, Qt and OpenSceneGraph headers" ON)
function(kv_use_precompiled_headers name)
  if(KV_PCH)
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/KvPrecompiled.h)
  endif()
endfunction()

function(kv_add_library name)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND "${ARG_DIR}/")
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${ARG_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    kv_use_precompiled_headers(${name})
    set_property(GLOBAL APPEND PROPERTY KV_LIBRARIES ${name})
    return()
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.c)
  list(FILTER _srcs INCLUDE REGEX "\\.(cpp|c)$")
  if(_srcs)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.c)
    if(ARG_EXCLUDE)
      # A sub-folder that holds program blocks, built as programs of their own.
      list(FILTER _srcs EXCLUDE REGEX "^${ARG_DIR}/${ARG_EXCLUDE}/")
    endif()
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${ARG_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    kv_use_precompiled_headers(${name})
  else()
    # A folder that has no sources yet still takes part in the build.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KV_LIBRARIES ${name})
endfunction()

function(kv_add_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;LABELS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND "${ARG_DIR}/")
    set(_srcs ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
    list(FILTER _srcs INCLUDE REGEX "\\.cpp$")
    if(NOT _srcs)
      return()
    endif()
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE kv_test_main ${ARG_DEPS} GTest::gtest GTest::gmock)
  kv_use_precompiled_headers(${name})
  target_compile_definitions(${name} PRIVATE
      KV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      KV_SHARED_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata"
      KV_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 600)
endfunction()
