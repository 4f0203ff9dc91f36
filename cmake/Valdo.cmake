# Project-wide CMake helpers.

# valdo_add_test(<name> SOURCES <files...> [LIBS <targets...>] [ENVIRONMENT <VAR=value...>])
# A GoogleTest program; every test case runs in its own process, temporary folder,
# registry folder and runtime folder (see tests/support).
function(valdo_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} valdo_testmain)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}" TIMEOUT 120)
endfunction()

# valdo_module_exports(<target>)
# A loadable module exports only its entry points (cmake/modules.map).
set(VALDO_MODULE_EXPORTS_MAP "${CMAKE_CURRENT_LIST_DIR}/modules.map")
function(valdo_module_exports name)
  target_link_options(${name} PRIVATE "-Wl,--version-script=${VALDO_MODULE_EXPORTS_MAP}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${VALDO_MODULE_EXPORTS_MAP}")
endfunction()

# valdo_add_server(<target> SOURCES <files...> [LIBS <targets...>])
# An in-process component server: a shared library exporting DllGetClassObject,
# DllRegisterServer and DllUnregisterServer, registered into the build's registry after linking.
function(valdo_add_server name)
  cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${S_SOURCES})
  target_link_libraries(${name} PRIVATE ${S_LIBS} valdo_com_server)
  set_target_properties(${name} PROPERTIES
    PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${VALDO_MODULE_DIR}")
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic)
  valdo_module_exports(${name})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env VALDO_REGISTRY_DIR=${VALDO_BUILD_REGISTRY_DIR}
            $<TARGET_FILE:regserver> $<TARGET_FILE:${name}>
    COMMENT "Registering ${name}")
  add_dependencies(${name} regserver)
endfunction()

# valdo_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
# A benchmark program: prints figures, never part of ctest.
function(valdo_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()
