# Helpers that keep every library and test executable alike.
#
# kv_add_library(<name> [UI] DIR <folder> SOURCES <files...> [INSTALLERS <files...>] [DEPS <targets...>])
#   One static library from exactly the files listed (relative to <folder>).
#   A model library links no Qt Widgets and opens no window; forms, dialogs
#   and widgets go into a user-interface library (named <model>_ui, or marked
#   UI), which scripts/check-layering treats as such.
#   <folder> is the library's public include root: a library sees the headers
#   of the libraries it links and no others, so an include against the
#   layering fails to build. INSTALLERS are sources that install a library's
#   implementation of an interface of a lower layer at start-up (a static
#   object); they are compiled into every program that links the library, so
#   the linker cannot drop them.
# kv_add_tests(<name> DIR <folder> SOURCES <files...> [DEPS <targets...>] [LABELS <labels...>])
#   One GoogleTest executable from the listed files, with a shared main that
#   starts a QApplication (offscreen unless a display is set) and points the
#   settings store at a temporary folder. Labels: unit (headless, fast), gui
#   (widgets offscreen), gl (OpenGL under Xvfb), db (a server), slow.

option(KV_WERROR "Treat compiler warnings in our own targets as errors" ON)

function(kv_target_warnings name)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(KV_WERROR)
    target_compile_options(${name} PRIVATE -Werror)
  endif()
endfunction()

# Precompiled headers (KV_PCH, off by default: the list holds widget headers
# that model libraries must not see): every library and test program
# compiles cmake/KvPrecompiled.h once and every source of it starts from that.
option(KV_PCH "Precompile the common standard, Qt and OpenSceneGraph headers" OFF)
function(kv_use_precompiled_headers name)
  if(KV_PCH)
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/KvPrecompiled.h)
  endif()
endfunction()

function(kv_add_library name)
  cmake_parse_arguments(ARG "UI" "DIR" "DEPS;SOURCES;INSTALLERS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "kv_add_library(${name}): list the library's files with SOURCES")
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND "${ARG_DIR}/")
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${ARG_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kv_target_warnings(${name})
  kv_use_precompiled_headers(${name})
  foreach(_file ${ARG_INSTALLERS})
    target_sources(${name} INTERFACE
        "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${ARG_DIR}/${_file}>")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KV_LIBRARIES ${name})
  set(_kind model)
  if(ARG_UI OR name MATCHES "_ui$")
    set(_kind ui)
  endif()
  list(TRANSFORM ARG_INSTALLERS PREPEND "${ARG_DIR}/")
  set(_all ${ARG_SOURCES} ${ARG_INSTALLERS})
  string(REPLACE ";" "," _all_text "${_all}")
  set_property(GLOBAL APPEND PROPERTY KV_LIBRARY_MANIFEST "${name}|${_kind}|${ARG_DIR}|${_all_text}")
endfunction()

# Writes build/kv_libraries.txt for scripts/check-layering: one library a
# line, in the order they were added (lowest layer first).
function(kv_write_library_manifest)
  get_property(_lines GLOBAL PROPERTY KV_LIBRARY_MANIFEST)
  set(_text "# name|kind|include root|sources\n")
  foreach(_line ${_lines})
    string(APPEND _text "${_line}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/kv_libraries.txt "${_text}")
endfunction()

function(kv_add_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;LABELS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "kv_add_tests(${name}): list the test files with SOURCES")
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND "${ARG_DIR}/")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kv_test_main ${ARG_DEPS} GTest::gtest GTest::gmock)
  kv_use_precompiled_headers(${name})
  target_compile_definitions(${name} PRIVATE
      KV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      KV_SHARED_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata"
      KV_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  kv_target_warnings(${name})
  # The test macros expand to if/else: a test's own unbraced if around one is fine.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  set(fixture)
  if("db" IN_LIST ARG_LABELS)
    # One set of database servers for the whole run (tests/CMakeLists.txt).
    set(fixture FIXTURES_REQUIRED kv_db_servers ENVIRONMENT "KV_TEST_SERVERS_FILE=${KV_TEST_SERVERS_FILE}")
  endif()
  gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 600 ${fixture})
endfunction()
