# Included by ctest (see valdo_add_test): asks a GoogleTest program for its cases and writes
# one test per suite, so that a suite's cases share one process start; the suites named in
# ONE_PROCESS_PER_CASE (their cases change what the process holds: registrations, loaded
# libraries, its own database server, its windows' stored sizes) get one test per case.
cmake_policy(VERSION 3.25)

function(valdo_write_suite_tests)
  cmake_parse_arguments(A "" "PROGRAM;NAME;WORKING_DIRECTORY;CASE_TIMEOUT;FIXTURE;OUT"
                        "ENVIRONMENT;ONE_PROCESS_PER_CASE" ${ARGN})
  execute_process(COMMAND "${A_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${A_WORKING_DIRECTORY}" TIMEOUT 60
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${A_PROGRAM} --gtest_list_tests failed (${rc}):\n${listing}${errors}")
  endif()

  # The listing: "Suite." lines, each followed by indented case lines; either may end in a
  # "  # GetParam() = ..." comment. Names never hold ';' or '#'.
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "  +#.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set("cases_${suite}" "")
    elseif(line MATCHES "^  +([^ ].*)$" AND DEFINED suite)
      list(APPEND "cases_${suite}" "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(script "")
  foreach(suite IN LISTS suites)
    set(cases "${cases_${suite}}")
    list(LENGTH cases count)
    if(count EQUAL 0)
      continue()
    endif()
    if(suite IN_LIST A_ONE_PROCESS_PER_CASE OR count EQUAL 1)
      foreach(case IN LISTS cases)
        _valdo_suite_test(script "${A_NAME}/${suite}.${case}" "${suite}.${case}" ${A_CASE_TIMEOUT} TRUE)
      endforeach()
    else()
      # Room for every case, but a hung one does not hold the run for long.
      math(EXPR timeout "${A_CASE_TIMEOUT} + 60 * (${count} - 1)")
      if(timeout GREATER 1800)
        set(timeout 1800)
      endif()
      _valdo_suite_test(script "${A_NAME}/${suite}" "${suite}.*" ${timeout} FALSE)
    endif()
  endforeach()
  file(WRITE "${A_OUT}" "${script}")
endfunction()

# One add_test with its properties; a skipped case marks its test skipped only when the test
# holds that case alone (a suite's other results must not be hidden).
macro(_valdo_suite_test out name filter timeout single)
  set(_props " FIXTURES_REQUIRED [==[${A_FIXTURE}]==]")
  if(A_ENVIRONMENT)
    string(APPEND _props " ENVIRONMENT [==[${A_ENVIRONMENT}]==]")
  endif()
  # Fault tests are named by the fault's kind (a killed writer, a damaged file).
  if("${name}" MATCHES "/([A-Za-z]+/)?(Crash|Corrupt)[A-Za-z]*(\\.|$)")
    string(APPEND _props " LABELS faults")
  endif()
  string(APPEND ${out} "add_test([==[${name}]==] [==[${A_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES${_props} WORKING_DIRECTORY [==[${A_WORKING_DIRECTORY}]==]"
         " TIMEOUT ${timeout}")
  if(${single})
    string(APPEND ${out} " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    # A case turned off is shown as not run, never as passed.
    if("${filter}" MATCHES "(^|\\.)DISABLED_")
      string(APPEND ${out} " DISABLED TRUE")
    endif()
  endif()
  string(APPEND ${out} ")\n")
endmacro()
