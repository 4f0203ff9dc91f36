# Project-wide CMake helpers.
#
# Build speed. Every target of ours goes through valdo_target_defaults(<target> KIND <kind>)
# (valdo_add_library, valdo_add_test, valdo_add_server and valdo_add_benchmark call it), which
#   - reuses the one precompiled header of its kind (REUSE_FROM) instead of parsing the standard
#     library, the component layer or GoogleTest again in every source file, and
#   - compiles the target's sources in unity batches of VALDO_UNITY_BATCH_SIZE files, so that
#     headers and the inline code they instantiate are compiled once per batch.
# Kinds:
#   plain   the standard library and the component layer (platform/com)      libraries, programs
#   test    plain + GoogleTest and GoogleMock            valdo_add_test's default
#   qt      as plain, compiled as Qt's users are          Qt libraries and programs
#   qttest  as test, compiled as Qt's users are           tests of widgets
# A benchmark that links Qt or a UI kit and names no kind gets the qt kind; such a test, qttest.
# A target declared with a helper below gets them at once; any other target of ours gets them
# at the end of its folder or of the configuration (valdo_defaults_everywhere), with
# the qt kind when it links Qt and plain otherwise. Calling valdo_target_defaults yourself picks
# another kind or opts out:
#   add_library(valdo_ui_grid STATIC ...)
#   valdo_target_defaults(valdo_ui_grid KIND qt)
#   valdo_add_test(grid_tests SOURCES ... LIBS valdo_ui_grid KIND qttest)
# Test programs compile their own code with VALDO_TEST_OPTIMIZATION (-O0 by default): half of
# their compile time is code generation that a test run never pays back; and with
# VALDO_TEST_DEBUG_INFO (-g1 by default: line tables, enough for a failing test's backtrace,
# 15% less compile time than -g). What they test is the libraries, compiled as the build type says.
# Sources of one unity batch share a translation unit: file-local names (anonymous namespaces,
# static functions, using-directives, macros) must not collide across a target's files; rename
# them rather than leaving the target out. Where that cannot be, NO_UNITY keeps the target's
# files apart, and SKIP_UNITY_BUILD_INCLUSION (a source property) keeps one file apart.
# -DVALDO_PCH=OFF or -DVALDO_UNITY=OFF build without them, e.g. to find a missing #include.
# A source whose header declares a Q_OBJECT class ends with #include "moc_<header>.cpp": the
# meta-object code then compiles in the source's batch, where its headers are already parsed,
# instead of in a unit of its own per target (AUTOMOC compiles what no source includes there).

option(VALDO_PCH "Precompiled headers, one per kind of target" ON)
option(VALDO_UNITY "Unity builds of our targets" ON)
set(VALDO_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
set(VALDO_TEST_OPTIMIZATION "-O0" CACHE STRING "Optimisation of the test programs' own code")
set(VALDO_TEST_DEBUG_INFO "-g1" CACHE STRING "Debug information of the test programs' own code")
# A precompiled header that cannot be used is silently parsed again: make that a warning.
add_compile_options(-Winvalid-pch)
# The LLVM linker links the test programs two to three times faster than the default one; a
# one-file change relinks dozens of them. Without it the default linker serves.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VALDO_HAVE_LLD)
if(VALDO_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# Without tracking where each variable lives at each instruction an optimised unit compiles in
# 10-20% less time; the debugger then shows some locals of optimised code as optimised out.
option(VALDO_VAR_TRACKING "Track variables' locations in the debug information of optimised code" OFF)
if(NOT VALDO_VAR_TRACKING AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-var-tracking-assignments)
endif()
# Debug information stays in .dwo files beside the objects (the debugger finds them there):
# a link then copies none of it and takes half the time; a one-file change relinks dozens.
option(VALDO_SPLIT_DWARF "Debug information in .dwo files beside the objects" ON)
if(VALDO_SPLIT_DWARF)
  add_compile_options(-gsplit-dwarf)
endif()

set(_valdo_pch_std
  <algorithm> <array> <atomic> <cerrno> <charconv> <chrono> <cmath> <cstddef> <cstdint>
  <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex>
  <optional> <set> <span> <sstream> <stdexcept> <string> <string_view> <system_error>
  <thread> <unordered_map> <utility> <variant> <vector>)
# Absolute paths: the precompiled header serves targets that do not list these folders.
set(_valdo_pch_com)
foreach(h hresult guid unknown idispatch variant error dispatch factory)
  list(APPEND _valdo_pch_com "${PROJECT_SOURCE_DIR}/platform/com/include/platform/com/${h}.h")
endforeach()
set(_valdo_pch_plain ${_valdo_pch_std} ${_valdo_pch_com})
set(_valdo_pch_test ${_valdo_pch_plain} <gtest/gtest.h> <gmock/gmock.h>)
# The Qt kinds add the Qt Widgets headers our files include most, where the compiler is Clang:
# it reads a precompiled header lazily, and a Qt batch then compiles in a fifth less time.
# GCC maps the whole header privately and writes into most of its pages; on a virtual machine
# where a copy-on-write fault is dear, one that held these headers (250-390 MB) cost a Qt
# library's batch 3-7 s more than parsing them, so with GCC the Qt kinds hold what plain and
# test hold. They are kinds of their own for the flags their hosts share with Qt's users
# (-fPIC, Qt's definitions), which a precompiled header must match.
set(_valdo_pch_qt ${_valdo_pch_plain})
set(_valdo_pch_qttest ${_valdo_pch_test})
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(_valdo_pch_widgets <QApplication> <QPushButton> <QLabel> <QLineEdit> <QVBoxLayout>
    <QHBoxLayout> <QGridLayout> <QCheckBox> <QComboBox> <QString> <QDialog> <QTreeWidget>
    <QTimer> <QMenu> <QHeaderView> <QWidget> <QPainter> <QKeyEvent> <QMouseEvent> <QAction>
    <QLocale> <QColor> <QImage> <QGroupBox> <QFont> <QDateTime> <QStyledItemDelegate> <QStyle>
    <QRadioButton> <QPlainTextEdit> <QPointer> <QListWidget> <QToolBar> <QTabBar> <QIcon>
    <QFileDialog> <QDialogButtonBox>)
  list(APPEND _valdo_pch_qt ${_valdo_pch_widgets})
  list(APPEND _valdo_pch_qttest ${_valdo_pch_widgets})
endif()

# The target holding the precompiled header of a kind, created on first use. Programs are
# compiled as position-independent executables and libraries as position-independent code; a
# header precompiled for one cannot serve the other, so each kind has one host of each.
# (Qt adds -fPIC after the -fPIE of a program; the program's host sees the same two.)
function(_valdo_pch_host out kind type)
  if(type STREQUAL "EXECUTABLE")
    set(pic exe)
  else()
    set(pic lib)
  endif()
  set(host valdo_pch_${kind}_${pic})
  if(NOT TARGET ${host})
    set(src "${PROJECT_BINARY_DIR}/valdo_pch/empty.cpp")
    if(NOT EXISTS "${src}")
      file(WRITE "${src}" "// The precompiled headers are compiled for this file.\n")
    endif()
    add_library(${host} OBJECT "${src}")
    target_include_directories(${host} PRIVATE "${PROJECT_SOURCE_DIR}/platform/com/include")
    if(kind MATCHES "test$")
      target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock)
    endif()
    if(kind MATCHES "^qt")
      target_link_libraries(${host} PRIVATE Qt6::Widgets)
    endif()
    # The header must be compiled as its users are (GCC and Clang refuse it when __OPTIMIZE__
    # differs).
    if(kind MATCHES "test$")
      target_compile_options(${host} PRIVATE ${VALDO_TEST_OPTIMIZATION} ${VALDO_TEST_DEBUG_INFO})
    endif()
    if(pic STREQUAL "exe")
      set_target_properties(${host} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${host} PRIVATE -fPIE)
    endif()
    target_precompile_headers(${host} PRIVATE ${_valdo_pch_${kind}})
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

# valdo_target_defaults(<target> [KIND plain|test|qt|qttest] [NO_UNITY] [NO_PCH])
function(valdo_target_defaults target)
  cmake_parse_arguments(D "NO_UNITY;NO_PCH" "KIND" "" ${ARGN})
  if(NOT D_KIND)
    set(D_KIND plain)
  endif()
  if(NOT D_KIND MATCHES "^(plain|test|qt|qttest)$")
    message(FATAL_ERROR "valdo_target_defaults(${target}): unknown KIND ${D_KIND}")
  endif()
  get_target_property(type ${target} TYPE)
  set_target_properties(${target} PROPERTIES VALDO_DEFAULTS ${D_KIND})
  if(D_KIND MATCHES "test$")
    target_compile_options(${target} PRIVATE ${VALDO_TEST_OPTIMIZATION} ${VALDO_TEST_DEBUG_INFO})
  endif()
  if(VALDO_PCH AND NOT D_NO_PCH)
    _valdo_pch_host(host ${D_KIND} ${type})
    target_precompile_headers(${target} REUSE_FROM ${host})
    # The shared header includes the component layer, also where the target itself does not.
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/platform/com/include")
  endif()
  if(VALDO_UNITY AND NOT D_NO_UNITY)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${VALDO_UNITY_BATCH_SIZE})
    # A type of an anonymous namespace used by a test fixture looks to GCC as if it came from a
    # header once the file is included into a batch; the warning is meant for real headers.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# The build-speed options of a helper's arguments (prefix P), forwarded to valdo_target_defaults.
macro(_valdo_defaults_args out P)
  set(${out})
  foreach(_o NO_UNITY NO_PCH)
    if(${P}_${_o})
      list(APPEND ${out} ${_o})
    endif()
  endforeach()
  if(${P}_KIND)
    list(APPEND ${out} KIND ${${P}_KIND})
  endif()
endmacro()

# Whether a target linking these libraries is a Qt user (Qt itself, a UI kit, the main program's
# libraries): it is compiled as position-independent code, so the header of an exe kind does not
# fit it.
function(_valdo_links_qt out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(lib ${ARGN})
    if(lib MATCHES "^(Qt6::|valdo_ui_|dorvane_)")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# valdo_add_library(<name> STATIC|SHARED|MODULE|OBJECT <files...> [KIND ...] [NO_UNITY] [NO_PCH])
# add_library followed by valdo_target_defaults.
function(valdo_add_library name type)
  cmake_parse_arguments(L "NO_UNITY;NO_PCH" "KIND" "" ${ARGN})
  add_library(${name} ${type} ${L_UNPARSED_ARGUMENTS})
  _valdo_defaults_args(opts L)
  valdo_target_defaults(${name} ${opts})
endfunction()

# valdo_add_test(<name> SOURCES <files...> [LIBS <targets...>] [ENVIRONMENT <VAR=value...>]
#                [KIND test|qttest] [NO_UNITY] [NO_PCH] [ONE_PROCESS_PER_CASE <suites...>]
#                [CASE_TIMEOUT <seconds>])
# A GoogleTest program; ctest runs each suite in a process of its own (each case, for the suites
# named in ONE_PROCESS_PER_CASE), with its own temporary folder, registry folder and runtime
# folder (see tests/support). A case may take CASE_TIMEOUT seconds (120 by default); a program
# whose cases start the office gives them longer, since a loaded machine starts it slowly.
set(VALDO_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake")
function(valdo_add_test name)
  cmake_parse_arguments(T "NO_UNITY;NO_PCH" "KIND;CASE_TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;ONE_PROCESS_PER_CASE" ${ARGN})
  if(NOT T_CASE_TIMEOUT)
    set(T_CASE_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} valdo_testmain)
  if(NOT T_KIND)
    set(T_KIND test)
    # Qt compiles its users as position-independent code: the test header does not fit them.
    _valdo_links_qt(qt ${T_LIBS})
    if(qt AND TARGET Qt6::Widgets)
      # The Qt kinds' header is compiled with Qt's flags: its users must have them too.
      target_link_libraries(${name} PRIVATE Qt6::Widgets)
      set(T_KIND qttest)
    elseif(qt)
      set(T_NO_PCH TRUE)
    endif()
  endif()
  _valdo_defaults_args(opts T)
  valdo_target_defaults(${name} ${opts})
  _valdo_discover_suites(${name} "${T_ENVIRONMENT}" "${T_ONE_PROCESS_PER_CASE}" ${T_CASE_TIMEOUT})
endfunction()

# Before ctest runs, the program's cases are listed (again whenever the program changed) and
# written as tests by TestSuites.cmake.
function(_valdo_discover_suites name environment apart timeout)
  set(program "$<TARGET_FILE:${name}>")
  set(tests "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(GENERATE OUTPUT "${include}" CONTENT
"if(EXISTS [==[${program}]==])
  if(NOT EXISTS [==[${tests}]==] OR NOT [==[${tests}]==] IS_NEWER_THAN [==[${program}]==] OR
     NOT [==[${tests}]==] IS_NEWER_THAN \${CMAKE_CURRENT_LIST_FILE} OR
     NOT [==[${tests}]==] IS_NEWER_THAN [==[${VALDO_TEST_SUITES_SCRIPT}]==])
    include([==[${VALDO_TEST_SUITES_SCRIPT}]==])
    valdo_write_suite_tests(PROGRAM [==[${program}]==] NAME ${name}
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==] CASE_TIMEOUT ${timeout} FIXTURE valdo_pgserver
      ENVIRONMENT [==[${environment}]==] ONE_PROCESS_PER_CASE [==[${apart}]==] OUT [==[${tests}]==])
  endif()
  include([==[${tests}]==])
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()

# valdo_opens_projects(<target> [<more targets>...])
# A program that opens projects at run time loads the data-access module, the repository server
# and, where it is built, the connector beside them: they are built before it runs.
function(valdo_opens_projects target)
  add_dependencies(${target} Tessaly TLRepository ${ARGN})
  if(TARGET Quillet)
    add_dependencies(${target} Quillet)
  endif()
endfunction()

# The file naming the folder of the test run's shared database server (tests/support).
set(VALDO_TEST_PGSERVER_FILE "${PROJECT_BINARY_DIR}/pgserver.dir")

# valdo_module_exports(<target>)
# A loadable module exports only its entry points (cmake/modules.map).
set(VALDO_MODULE_EXPORTS_MAP "${CMAKE_CURRENT_LIST_DIR}/modules.map")
function(valdo_module_exports name)
  target_link_options(${name} PRIVATE "-Wl,--version-script=${VALDO_MODULE_EXPORTS_MAP}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${VALDO_MODULE_EXPORTS_MAP}")
endfunction()

# valdo_add_server(<target> SOURCES <files...> [LIBS <targets...>] [KIND ...] [NO_UNITY] [NO_PCH])
# An in-process component server: a shared library exporting DllGetClassObject,
# DllRegisterServer and DllUnregisterServer, registered into the build's registry after linking.
function(valdo_add_server name)
  cmake_parse_arguments(S "NO_UNITY;NO_PCH" "KIND" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${S_SOURCES})
  _valdo_defaults_args(opts S)
  valdo_target_defaults(${name} ${opts})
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

# valdo_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>] [KIND ...] [NO_UNITY] [NO_PCH])
# A benchmark program: prints figures, never part of ctest. Built on demand (scripts/bench builds
# the ones it runs; they are 7% of a fresh build), or with the rest under
# -DVALDO_BUILD_BENCHMARKS=ON.
option(VALDO_BUILD_BENCHMARKS "Build the benchmark programs with the default target" OFF)
function(valdo_add_benchmark name)
  cmake_parse_arguments(B "NO_UNITY;NO_PCH" "KIND" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  if(NOT B_KIND)
    _valdo_links_qt(qt ${B_LIBS})
    if(qt)
      set(B_KIND qt)
    endif()
  endif()
  _valdo_defaults_args(opts B)
  valdo_target_defaults(${name} ${opts})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  if(NOT VALDO_BUILD_BENCHMARKS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# valdo_defaults_everywhere([<directory>])
# Gives valdo_target_defaults to every target of the directory tree that has not had them: the
# qt kind for a target linking Qt, the plain kind otherwise. A folder that finds Qt calls it at
# its end (Qt's targets are seen only there); the top-level file calls it for the rest.
function(valdo_defaults_everywhere)
  if(ARGC GREATER 0)
    set(dir "${ARGV0}")
  else()
    set(dir "${PROJECT_SOURCE_DIR}")
  endif()
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(done ${t} VALDO_DEFAULTS)
    if(done OR t MATCHES "^valdo_pch_" OR
       NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    set(qt FALSE)
    if(libs)
      _valdo_links_qt(qt ${libs})
    endif()
    if(NOT qt)
      valdo_target_defaults(${t})
    elseif(TARGET Qt6::Widgets)
      # The Qt kinds' header is compiled with Qt's flags: its users must have them too.
      target_link_libraries(${t} PRIVATE Qt6::Widgets)
      valdo_target_defaults(${t} KIND qt)
    else()
      valdo_target_defaults(${t} NO_PCH)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    valdo_defaults_everywhere("${sub}")
  endforeach()
endfunction()
