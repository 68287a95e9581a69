# Run by ctest (see KvTestSuites.cmake): lists the suites of a test program
# and writes the CTest file that adds one test per suite.
# A launcher, when given, runs the program (with-xvfb for the window tests).
function(kv_write_test_suites exe target workdir timeout out props launcher)
  execute_process(COMMAND "${exe}" --gtest_list_tests
                  WORKING_DIRECTORY "${workdir}"
                  TIMEOUT ${timeout}
                  OUTPUT_VARIABLE _listing
                  ERROR_VARIABLE _errors
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${exe} failed (${_rc}):\n${_listing}\n${_errors}")
  endif()
  # Lines of the listing may hold semicolons (parameter values): protect
  # them before the listing becomes a list of lines.
  string(REPLACE ";" "\\;" _listing "${_listing}")
  string(REPLACE "\n" ";" _lines "${_listing}")
  set(_content "")
  set(_launch "")
  if(launcher)
    set(_launch "[==[${launcher}]==] ")
  endif()
  foreach(_line IN LISTS _lines)
    # A suite line starts at the margin ("Suite." or "Prefix/Suite/0.  # ..."),
    # its tests are indented.
    if(_line MATCHES "^([A-Za-z0-9_/]+)\\.( |$)")
      set(_suite "${CMAKE_MATCH_1}")
      string(APPEND _content
"set(_kv_name [==[${_suite}]==])
list(FIND KV_TEST_SUITE_NAMES \"\${_kv_name}\" _kv_at)
if(NOT _kv_at EQUAL -1)
  set(_kv_name [==[${_suite}:${target}]==])
endif()
list(APPEND KV_TEST_SUITE_NAMES \"\${_kv_name}\")
add_test(\"\${_kv_name}\" ${_launch}[==[${exe}]==] [==[--gtest_filter=${_suite}.*]==])
set_tests_properties(\"\${_kv_name}\" PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]${props})
")
    endif()
  endforeach()
  file(WRITE "${out}" "${_content}")
endfunction()
