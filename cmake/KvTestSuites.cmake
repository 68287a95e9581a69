# kv_discover_test_suites(<target> [DISCOVERY_TIMEOUT <s>] [PROPERTIES <name> <value>...]):
# one CTest test per GoogleTest suite of the test program <target>, found
# when ctest starts (the program is run with --gtest_list_tests once it is
# newer than the list it wrote), each running the program on "<Suite>.*".
# One process per suite rather than per test: a test program's start (the
# program's static set-up, its QApplication and, under the sanitizers, their
# shadow memory) cost about as much CPU as the tests themselves, and the
# tests of one suite share their fixtures' set-up anyway. A suite whose name
# another program of the same folder already gave is named
# "<Suite>:<target>". Values of PROPERTIES that are lists (ENVIRONMENT,
# ENVIRONMENT_MODIFICATION, LABELS) keep their items.
set(KV_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KvTestSuitesWrite.cmake)
function(kv_discover_test_suites target)
  cmake_parse_arguments(ARG "" "DISCOVERY_TIMEOUT" "PROPERTIES" ${ARGN})
  if(NOT ARG_DISCOVERY_TIMEOUT)
    set(ARG_DISCOVERY_TIMEOUT 60)
  endif()
  # Pair the properties: a known name starts a pair, the items up to the
  # next name are its value.
  set(_names LABELS TIMEOUT ENVIRONMENT ENVIRONMENT_MODIFICATION FIXTURES_REQUIRED RESOURCE_LOCK RUN_SERIAL COST)
  set(_props "")
  set(_value "")
  set(_name "")
  foreach(_item IN LISTS ARG_PROPERTIES)
    if(_item IN_LIST _names)
      if(_name)
        string(APPEND _props " ${_name} [=[${_value}]=]")
      endif()
      set(_name ${_item})
      set(_value "")
    elseif(_name)
      if(_value STREQUAL "")
        set(_value "${_item}")
      else()
        set(_value "${_value};${_item}")
      endif()
    else()
      message(FATAL_ERROR "kv_discover_test_suites(${target}): unknown test property ${_item}")
    endif()
  endforeach()
  if(_name)
    string(APPEND _props " ${_name} [=[${_value}]=]")
  endif()
  # Window tests that draw on an X display (label gl) each get a display of
  # their own: on one shared screen the windows of the suites running beside
  # each other overlap, and the pointer's crossing and motion events of one
  # reach the views of another.
  set(_launcher "")
  if(_props MATCHES " LABELS \\[=\\[([^]]*;)?gl(;[^]]*)?\\]=\\]")
    set(_launcher "${PROJECT_SOURCE_DIR}/scripts/with-xvfb")
  endif()
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${_include} CONTENT
"if(EXISTS \"$<TARGET_FILE:${target}>\")
  if(NOT EXISTS \"${_list}\" OR
     NOT \"${_list}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR
     NOT \"${_list}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
     NOT \"${_list}\" IS_NEWER_THAN \"${KV_TEST_SUITES_SCRIPT}\")
    include(\"${KV_TEST_SUITES_SCRIPT}\")
    kv_write_test_suites(\"$<TARGET_FILE:${target}>\" \"${target}\" \"${CMAKE_CURRENT_BINARY_DIR}\"
                         ${ARG_DISCOVERY_TIMEOUT} \"${_list}\" [===[${_props}]===] \"${_launcher}\")
  endif()
  include(\"${_list}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()
