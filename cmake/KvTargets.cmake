# Helpers that keep every library and test executable alike.
#
# kv_add_library(<name> [UI] [STATIC] [OWN_FILE] [LAYER <layer>] DIR <folder> SOURCES <files...>
#                [INSTALLERS <files...>] [DEPS <targets...>])
#   One library from exactly the files listed (relative to <folder>): shared
#   (KV_SHARED_LIBS, on) unless marked STATIC, so that the many programs and
#   test programs that link it hold no copy of their own. Its code goes into
#   the shared library of its layer (KV_LAYER_LIBS, below) unless it is marked
#   OWN_FILE (a file of its own, for a library a program loads with dlopen);
#   LAYER names the layer when it is not the folder's KV_LAYER.
#   A model library links no Qt Widgets and opens no window; forms, dialogs
#   and widgets go into a user-interface library (named <model>_ui, or marked
#   UI), which scripts/check-layering treats as such.
#   <folder> is the library's public include root: a library sees the headers
#   of the libraries it links and no others, so an include against the
#   layering fails to build. INSTALLERS are sources that install a library's
#   implementation of an interface of a lower layer at start-up (a static
#   object); they are compiled once into an object library whose objects go
#   into every program that links the library, so the linker cannot drop them.
# kv_add_tests(<name> DIR <folder> SOURCES <files...> [DEPS <targets...>] [LABELS <labels...>])
#   One GoogleTest executable from the listed files, with a shared main that
#   starts a QApplication (offscreen unless a display is set) and points the
#   settings store at a temporary folder. Labels: unit (headless, fast), gui
#   (widgets offscreen), gl (OpenGL under Xvfb), db (a server), slow.

option(KV_WERROR "Treat compiler warnings in our own targets as errors" ON)
# The suite's own libraries as shared libraries: each of the many test
# programs would otherwise hold its own copy of every library it links (with
# debug information, hundreds of megabytes each), and each link would copy
# them again. The programs find them through the build tree's run path.
option(KV_SHARED_LIBS "Build the suite's own libraries as shared libraries" ON)
if(KV_SHARED_LIBS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Code in a shared library may call its own global functions directly and
  # inline them, as it does in a program (clang does so by default).
  add_compile_options(-fno-semantic-interposition)
endif()

function(kv_target_warnings name)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  # clang's -Wall also warns of a virtual hidden by an overload, which GCC's
  # does not: both compilers hold the code to the same set.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Wno-overloaded-virtual>)
  if(KV_WERROR)
    target_compile_options(${name} PRIVATE -Werror)
  endif()
endfunction()

# Precompiled headers (KV_PCH): one list of common standard, Qt and
# OpenSceneGraph headers per layer (cmake/pch/KvPrecompiled<Kind>.h) is
# compiled once, by a host target of its own, and every library and test
# program of that layer starts each C++ source, its moc sources included, from
# it. A model library's list holds only the standard library, Qt Core and the
# OpenSceneGraph core, so it sees no widget header; a user-interface library's
# list adds Qt Gui and Qt Widgets; a test program's adds GoogleTest. Off by
# default: with GCC the precompiled lists (over 200 MB each) cost more to load
# than the headers a source includes take to parse, so the build got slower,
# not quicker. The clang sanitizer build (scripts/build-sanitized) turns it on:
# there loading the list is a fraction of parsing its headers, and with one
# list per layer a target of a single unity batch gains as much as a large one.
# clang takes a list compiled with other macro definitions as long as no macro
# both define differs, so the host defines nothing of its own; its compile
# options are those of the layer (the model libraries' fuzzing coverage).
option(KV_PCH "Precompile the common standard, Qt and OpenSceneGraph headers" OFF)
function(kv_precompiled_header_host kind)
  set(_host kv_pch_host_${kind})
  if(TARGET ${_host})
    return()
  endif()
  set(_source ${CMAKE_BINARY_DIR}/kv_pch_host.cpp)
  if(NOT EXISTS ${_source})
    file(WRITE ${_source} "// Compiles the precompiled header list of a layer once for its targets.\n")
  endif()
  add_library(${_host} OBJECT EXCLUDE_FROM_ALL ${_source})
  set_target_properties(${_host} PROPERTIES AUTOMOC OFF)
  if(kind STREQUAL "Model")
    target_link_libraries(${_host} PRIVATE Qt6::Core)
    if(KV_FUZZ_COVERAGE)
      target_compile_options(${_host} PRIVATE ${KV_FUZZ_COVERAGE})
    endif()
  elseif(kind STREQUAL "Ui")
    target_link_libraries(${_host} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
  else()
    target_link_libraries(${_host} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest GTest::gmock)
  endif()
  kv_target_warnings(${_host})
  target_precompile_headers(${_host} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/KvPrecompiled${kind}.h>")
endfunction()
function(kv_use_precompiled_headers name kind)
  if(KV_PCH)
    kv_precompiled_header_host(${kind})
    target_precompile_headers(${name} REUSE_FROM kv_pch_host_${kind})
  endif()
endfunction()

# Unity builds (KV_UNITY): a library or test program compiles its sources in
# batches of KV_UNITY_BATCH_SIZE files each (8). Every build takes the same
# size: sources of one batch share its file-local names, and a name one of
# them declares may silently hide another's that a using-directive brings in
# (sixteen to a batch spared a twentieth of the sanitizer build and changed
# a test's constant that way).
# Sources that cannot share a translation unit with others (file-local names
# or macros that clash) are listed in cmake/KvUnitySkip.cmake and compiled
# alone.
option(KV_UNITY "Compile the sources of each library and test program in batches (unity build)" ON)
set(KV_UNITY_BATCH_SIZE 8)
include(${CMAKE_CURRENT_LIST_DIR}/KvUnitySkip.cmake)
function(kv_use_unity_build name)
  if(KV_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KV_UNITY_BATCH_SIZE})
    # A source's file-local types inside a batch look to GCC like a header's.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # Source properties belong to the folder that makes the target. The
    # installers a program takes from its libraries are compiled alone too.
    get_property(_installers GLOBAL PROPERTY KV_INSTALLER_SOURCES)
    set(_skip ${_installers})
    foreach(_rel ${KV_UNITY_SKIP})
      list(APPEND _skip ${PROJECT_SOURCE_DIR}/${_rel})
    endforeach()
    set_source_files_properties(${_skip} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# Headers compile alone (KV_CHECK_HEADERS, target kv_headers): every header
# listed in a library's or test program's SOURCES is compiled alone, as the
# only include of a source of its own, with the flags, include folders and
# libraries of its target. So a header that does not include what it uses
# fails to build even where unity batches let the sources around it pass.
# The sanitizer build (scripts/build-sanitized) builds it.
option(KV_CHECK_HEADERS "Compile each listed header alone (target kv_headers)" OFF)
# KV_CHECK_HEADERS_SINCE names the commit on which every header last compiled
# alone (cmake/headers-checked-at, stamped by scripts/check-all-headers): then
# only the headers changed since, and those that reach a header whose change
# dropped an include, are compiled alone (scripts/headers-to-check). Empty, or
# a commit the history does not hold, checks every header.
set(KV_CHECK_HEADERS_SINCE "" CACHE STRING "Check alone only the headers changed since this commit (empty: all)")
set(KV_HEADERS_TO_CHECK "ALL")
if(KV_CHECK_HEADERS AND KV_CHECK_HEADERS_SINCE)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  execute_process(
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/headers-to-check ${PROJECT_SOURCE_DIR}
              ${KV_CHECK_HEADERS_SINCE}
      OUTPUT_VARIABLE _kv_changed_headers OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _kv_changed_rc)
  if(NOT _kv_changed_rc EQUAL 0)
    message(FATAL_ERROR "scripts/headers-to-check failed (${_kv_changed_rc})")
  endif()
  if(NOT _kv_changed_headers STREQUAL "ALL")
    string(REPLACE "\n" ";" KV_HEADERS_TO_CHECK "${_kv_changed_headers}")
    list(LENGTH KV_HEADERS_TO_CHECK _kv_n)
    message(STATUS "Headers alone: the ${_kv_n} changed since ${KV_CHECK_HEADERS_SINCE}")
  else()
    message(STATUS "Headers alone: all (${KV_CHECK_HEADERS_SINCE} is not in the history)")
  endif()
endif()
# kv_check_headers_alone(<name> <like> <headers...>): object library <name>
# (not built by default) of one source per header, compiled like target <like>.
function(kv_check_headers_alone name like)
  set(_stubs)
  foreach(_header ${ARGN})
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_header})
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${name}/${_rel}.cpp)
    file(CONFIGURE OUTPUT ${_stub} CONTENT "#include \"${_header}\"\n" @ONLY)
    list(APPEND _stubs ${_stub})
  endforeach()
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${_stubs})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF)
  target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${like},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${like},COMPILE_DEFINITIONS>)
  target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:${like},COMPILE_OPTIONS>)
  target_link_libraries(${name} PRIVATE $<TARGET_PROPERTY:${like},LINK_LIBRARIES>)
endfunction()
# kv_headers_compiled_first(<out> <sources...>): the headers the build itself
# compiles alone, so that they need no source of their own in the check: the
# first include of each source that opens a translation unit, i.e. one that
# is compiled alone or opens a unity batch (CMake batches a target's sources
# in their order, KV_UNITY_BATCH_SIZE at a time, leaving out those marked
# SKIP_UNITY_BUILD_INCLUSION), where nothing but comments comes before that
# include and it names a header in the source's own folder. The sources taken
# as opening a batch are written to kv_unity_batch_openers.txt, which a test
# compares with the batches CMake writes.
function(kv_headers_compiled_first out)
  set(_first)
  set(_pos 0)
  foreach(_src ${ARGN})
    if(NOT _src MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_source_file_property(_alone ${_src} SKIP_UNITY_BUILD_INCLUSION)
    cmake_path(NORMAL_PATH _src)
    set(_opens OFF)
    if(NOT KV_UNITY OR _alone)
      set(_opens ON)
    else()
      math(EXPR _m "${_pos} % ${KV_UNITY_BATCH_SIZE}")
      if(_m EQUAL 0)
        set(_opens ON)
        set_property(GLOBAL APPEND PROPERTY KV_UNITY_BATCH_OPENERS ${_src})
      endif()
      math(EXPR _pos "${_pos} + 1")
    endif()
    if(NOT _opens)
      continue()
    endif()
    file(STRINGS ${_src} _lines LIMIT_COUNT 40)
    set(_in_comment OFF)
    foreach(_line IN LISTS _lines)
      string(STRIP "${_line}" _line)
      if(_in_comment)
        if(_line MATCHES "\\*/")
          set(_in_comment OFF)
        endif()
      elseif(_line STREQUAL "" OR _line MATCHES "^//")
      elseif(_line MATCHES "^/\\*")
        if(NOT _line MATCHES "\\*/")
          set(_in_comment ON)
        endif()
      else()
        if(_line MATCHES "^#include \"([^\"/]+\\.h)\"$")
          get_filename_component(_dir ${_src} DIRECTORY)
          if(EXISTS ${_dir}/${CMAKE_MATCH_1})
            list(APPEND _first ${_dir}/${CMAKE_MATCH_1})
          endif()
        endif()
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} ${_first} PARENT_SCOPE)
endfunction()
function(kv_check_target_headers name)
  kv_headers_compiled_first(_first ${ARGN})
  if(KV_CHECK_HEADERS)
    # Each header once, with the first target that lists it; those its
    # target's own compile reads first are checked by that compile.
    get_property(_done GLOBAL PROPERTY KV_HEADERS_CHECKED)
    set(_headers)
    foreach(_h ${ARGN})
      if(_h MATCHES "\\.h$")
        cmake_path(NORMAL_PATH _h)
        list(APPEND _headers ${_h})
      endif()
    endforeach()
    list(REMOVE_ITEM _headers ${_done})
    set(_by_build)
    foreach(_h ${_headers})
      if(_h IN_LIST _first)
        list(APPEND _by_build ${_h})
      endif()
    endforeach()
    if(_by_build)
      set_property(GLOBAL APPEND PROPERTY KV_HEADERS_CHECKED ${_by_build})
      list(REMOVE_ITEM _headers ${_by_build})
    endif()
    if(_headers)
      set_property(GLOBAL APPEND PROPERTY KV_HEADERS_CHECKED ${_headers})
      if(NOT KV_HEADERS_TO_CHECK STREQUAL "ALL")
        set(_changed)
        foreach(_h ${_headers})
          if(_h IN_LIST KV_HEADERS_TO_CHECK)
            list(APPEND _changed ${_h})
          endif()
        endforeach()
        set(_headers ${_changed})
      endif()
    endif()
    if(_headers)
      kv_check_headers_alone(${name}_headers ${name} ${_headers})
      set_property(GLOBAL APPEND PROPERTY KV_HEADER_CHECKS ${name}_headers)
    endif()
  endif()
endfunction()

# Layer libraries (KV_LAYER_LIBS, on; off in the sanitizer and fuzzing
# builds, which keep one shared library per kv_add_library): the libraries of
# one layer and one kind go into one shared library, kv_layer_<layer> for the
# model libraries and kv_layer_<layer>_ui for the user-interface ones, so that
# a program loads a few files instead of ninety, and the calls between the
# libraries of a layer are bound when it is linked instead of looked up at
# every start. A model library never shares a file with a widget library.
# The layer is the folder's KV_LAYER or the library's LAYER: core (the
# platform and the shared units), objects (the scene, sources, data sets, maps
# and the object types under them, which the toolbox shares with the
# modelling program), program (the modelling program's own subsystems and
# forms), toolbox, welldb.
# Each library keeps its name, its folder and its compile: <name> is an object
# library (its include root and what it links are its usage, as before), and
# the layer's library takes its objects. Whatever else links <name> (programs,
# test programs, the libraries outside the layers) links <name>_lib in its
# place (kv_link_layer_libraries, run last, rewrites those links): an
# interface that brings <name>'s usage and its layer's library, not its
# objects. scripts/check-layering keeps checking each library on its own.
# A library marked OWN_FILE (one a program loads with dlopen) and a static one
# stay files of their own.
option(KV_LAYER_LIBS "Combine the suite's libraries into one shared library per layer and kind" ON)
if(KV_LAYER_LIBS AND KV_SHARED_LIBS AND NOT KV_SANITIZE AND NOT KV_FUZZ)
  set(KV_USE_LAYER_LIBS ON)
else()
  set(KV_USE_LAYER_LIBS OFF)
endif()

function(kv_add_library name)
  cmake_parse_arguments(ARG "UI;STATIC;OWN_FILE" "DIR;LAYER" "DEPS;SOURCES;INSTALLERS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "kv_add_library(${name}): list the library's files with SOURCES")
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND "${ARG_DIR}/")
  set(_kind model)
  if(ARG_UI OR name MATCHES "_ui$")
    set(_kind ui)
  endif()
  if(NOT ARG_LAYER)
    set(ARG_LAYER ${KV_LAYER})
  endif()
  if(KV_USE_LAYER_LIBS AND ARG_LAYER AND NOT ARG_STATIC AND NOT ARG_OWN_FILE)
    set(_layer kv_layer_${ARG_LAYER})
    if(_kind STREQUAL "ui")
      string(APPEND _layer _ui)
    endif()
    if(NOT TARGET ${_layer})
      add_library(${_layer} SHARED)
      set_target_properties(${_layer} PROPERTIES DEFINE_SYMBOL "" LINKER_LANGUAGE CXX AUTOMOC OFF)
      # The references of the layer's code to its own functions and data are
      # bound when it is linked, as a library's own are (below).
      if(KV_LOAD_ORDER)
        target_link_options(${_layer} PRIVATE "LINKER:-Bsymbolic")
      endif()
      set_property(GLOBAL APPEND PROPERTY KV_LAYER_TARGETS ${_layer})
    endif()
    add_library(${name} OBJECT ${ARG_SOURCES})
    # The layer's library takes the objects in the order the libraries are
    # added, lowest first, so that their static objects are made in that order.
    target_link_libraries(${_layer} PRIVATE ${name})
    add_library(${name}_lib INTERFACE)
    target_link_libraries(${name}_lib INTERFACE ${name} ${_layer})
    set_target_properties(${name} PROPERTIES KV_LAYER_TARGET ${_layer})
    set_property(GLOBAL APPEND PROPERTY KV_LAYERED_LIBRARIES ${name})
    set_property(GLOBAL APPEND PROPERTY KV_LIBRARY_FILES "${_layer}|${_kind}")
  elseif(KV_SHARED_LIBS AND NOT ARG_STATIC)
    add_library(${name} SHARED ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY KV_LIBRARY_FILES "${name}|${_kind}")
    # No <name>_EXPORTS macro: the objects compile alike whichever way the
    # library is built, and nothing of ours reads it.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
    # A library's references to its own functions and data (calls from one
    # of its sources to another, function addresses, vtables, type
    # information, variables) are bound when it is linked, not looked up
    # along the loaded libraries at every start. Data still has one address
    # in the program: what the compiler marks unique (function-local statics
    # of inline functions, static members of templates) is left to the
    # loader, the C++ runtime compares type information by its name where
    # two libraries have a copy of a class's, and the programs are compiled as
    # position-independent code (Qt asks for it), so no program takes a copy
    # of a library's variable.
    if(KV_LOAD_ORDER AND NOT KV_SANITIZE AND NOT KV_FUZZ)
      target_link_options(${name} PRIVATE "LINKER:-Bsymbolic")
    endif()
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${ARG_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kv_target_warnings(${name})
  if(_kind STREQUAL "ui")
    kv_use_precompiled_headers(${name} Ui)
  else()
    kv_use_precompiled_headers(${name} Model)
    if(KV_FUZZ_COVERAGE)
      target_compile_options(${name} PRIVATE ${KV_FUZZ_COVERAGE})
    endif()
  endif()
  kv_use_unity_build(${name})
  kv_check_target_headers(${name} ${ARG_SOURCES})
  # The installers are compiled once, into an object library whose objects
  # every program (or loadable module) linking the library takes whole.
  if(ARG_INSTALLERS)
    set(_installers ${ARG_INSTALLERS})
    list(TRANSFORM _installers PREPEND "${ARG_DIR}/")
    add_library(${name}_installers OBJECT ${_installers})
    target_link_libraries(${name}_installers PRIVATE ${name})
    kv_target_warnings(${name}_installers)
    target_sources(${name} INTERFACE
        "$<$<OR:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>>:$<TARGET_OBJECTS:${name}_installers>>")
    set_property(GLOBAL APPEND PROPERTY KV_INSTALLER_SOURCES ${_installers})
  endif()
  set_property(GLOBAL APPEND PROPERTY KV_LIBRARIES ${name})
  list(TRANSFORM ARG_INSTALLERS PREPEND "${ARG_DIR}/")
  set(_all ${ARG_SOURCES} ${ARG_INSTALLERS})
  string(REPLACE ";" "," _all_text "${_all}")
  set_property(GLOBAL APPEND PROPERTY KV_LIBRARY_MANIFEST "${name}|${_kind}|${ARG_DIR}|${_all_text}")
endfunction()

# The links of the layer libraries, once every target is made (called last
# but for the load order): each layer's library links the layer libraries of
# the libraries its own link (publicly, so that a program gets the lower
# layers too), and follows the dependencies added to them (add_dependencies);
# every other target that links a library of a layer, but the object
# libraries (which take only its usage), links <name>_lib in its place, so
# that the objects are in the layer's library alone.
function(kv_link_layer_libraries)
  get_property(_libs GLOBAL PROPERTY KV_LAYERED_LIBRARIES)
  if(NOT _libs)
    return()
  endif()
  get_property(_layers GLOBAL PROPERTY KV_LAYER_TARGETS)
  foreach(_name ${_libs})
    get_target_property(_layer ${_name} KV_LAYER_TARGET)
    get_target_property(_links ${_name} LINK_LIBRARIES)
    foreach(_l ${_links})
      if(_l MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
        set(_l ${CMAKE_MATCH_1})
      endif()
      if(_l IN_LIST _libs)
        get_target_property(_other ${_l} KV_LAYER_TARGET)
        if(NOT _other STREQUAL _layer)
          target_link_libraries(${_layer} PUBLIC ${_other})
        endif()
      endif()
    endforeach()
    get_target_property(_manual ${_name} MANUALLY_ADDED_DEPENDENCIES)
    if(_manual)
      add_dependencies(${_layer} ${_manual})
    endif()
  endforeach()
  kv_collect_targets(${PROJECT_SOURCE_DIR} _all)
  foreach(_t ${_all})
    get_target_property(_type ${_t} TYPE)
    get_target_property(_imported ${_t} IMPORTED)
    string(REGEX REPLACE "_lib$" "" _base "${_t}")
    if(_imported OR _type STREQUAL "OBJECT_LIBRARY" OR _t IN_LIST _layers OR (_t MATCHES "_lib$" AND _base IN_LIST _libs))
      continue()
    endif()
    kv_rewrite_links(${_t} FROM ${_libs} SUFFIX _lib)
  endforeach()
endfunction()

# kv_rewrite_links(<target> FROM <names...> (TO <name> | SUFFIX <suffix>)):
# in the target's link lists (its own and the one it passes on), each of
# <names> (also inside $<LINK_ONLY:...>) becomes <name>, or itself with
# <suffix> appended.
function(kv_rewrite_links target)
  cmake_parse_arguments(ARG "" "TO;SUFFIX" "FROM" ${ARGN})
  get_target_property(_type ${target} TYPE)
  set(_props INTERFACE_LINK_LIBRARIES)
  if(NOT _type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND _props LINK_LIBRARIES)
  endif()
  foreach(_p ${_props})
    get_target_property(_links ${target} ${_p})
    if(NOT _links)
      continue()
    endif()
    set(_new)
    set(_changed OFF)
    foreach(_l ${_links})
      set(_inner "${_l}")
      if(_l MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
        set(_inner ${CMAKE_MATCH_1})
      endif()
      if(_inner IN_LIST ARG_FROM)
        if(DEFINED ARG_TO)
          string(REPLACE "${_inner}" "${ARG_TO}" _l "${_l}")
        else()
          string(REPLACE "${_inner}" "${_inner}${ARG_SUFFIX}" _l "${_l}")
        endif()
        set(_changed ON)
      endif()
      list(APPEND _new "${_l}")
    endforeach()
    if(_changed)
      # Two libraries that both become the stand-in are linked once.
      if(DEFINED ARG_TO)
        list(REMOVE_DUPLICATES _new)
      endif()
      set_property(TARGET ${target} PROPERTY ${_p} "${_new}")
    endif()
  endforeach()
endfunction()

# Writes build/kv_libraries.txt for scripts/check-layering: one library a
# line, in the order they were added (lowest layer first).
function(kv_write_library_manifest)
  get_property(_lines GLOBAL PROPERTY KV_LIBRARY_MANIFEST)
  set(_text "# name|kind|include root|sources\n")
  # The precompiled header lists are checked like the layer they serve.
  set(_pch ${PROJECT_SOURCE_DIR}/cmake/pch)
  string(APPEND _text "kv_pch_model|model|${_pch}|${_pch}/KvPrecompiledModel.h\n")
  string(APPEND _text "kv_pch_ui|ui|${_pch}|${_pch}/KvPrecompiledUi.h,${_pch}/KvPrecompiledTests.h\n")
  foreach(_line ${_lines})
    string(APPEND _text "${_line}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/kv_libraries.txt "${_text}")
  # The shared library files of ours and the kind of code in each ("file|kind"
  # a line), for tests/checks/check_library_files.py.
  get_property(_files GLOBAL PROPERTY KV_LIBRARY_FILES)
  list(REMOVE_DUPLICATES _files)
  set(_text "")
  foreach(_f ${_files})
    string(REPLACE "|" ";" _f "${_f}")
    list(GET _f 0 _target)
    list(GET _f 1 _kind)
    string(APPEND _text "$<TARGET_FILE:${_target}>|${_kind}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/kv_library_files.txt CONTENT "${_text}")
endfunction()

function(kv_add_tests name)
  cmake_parse_arguments(ARG "CHARTS_ON_DEMAND" "DIR" "DEPS;LABELS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "kv_add_tests(${name}): list the test files with SOURCES")
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND "${ARG_DIR}/")
  add_executable(${name} ${ARG_SOURCES})
  # The scene graph's libraries and the charts themselves: tests look at the
  # scene's nodes and the charts by their classes, which our libraries reach
  # through their stand-ins. CHARTS_ON_DEMAND: the test program reaches the
  # charts as the programs do, and the charts' library is made before it.
  set(_charts kv_charts)
  if(ARG_CHARTS_ON_DEMAND)
    set(_charts)
  endif()
  target_link_libraries(${name} PRIVATE kv_test_main ${ARG_DEPS} kv_osg ${_charts} GTest::gtest GTest::gmock)
  if(ARG_CHARTS_ON_DEMAND)
    add_dependencies(${name} kv_charts)
    get_target_property(_charts_type kv_charts TYPE)
    if(_charts_type STREQUAL "SHARED_LIBRARY")
      target_compile_definitions(${name} PRIVATE KV_CHARTS_ON_DEMAND=1)
    endif()
  endif()
  kv_use_precompiled_headers(${name} Tests)
  kv_use_unity_build(${name})
  kv_check_target_headers(${name} ${ARG_SOURCES})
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
  if(NOT "unit" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY KV_NON_UNIT_TEST_TARGETS ${name})
  endif()
  kv_discover_test_suites(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 600 ${fixture})
endfunction()

# Target kv_unit: what the unit tests (ctest -L unit) need, i.e. every
# program, loadable module and test program of the tree except the test
# programs without the unit label and the suite's own programs (Kalvora3D,
# Kalvora3DToolbox with its module, Mardoc, made in src/), which only the
# OpenGL tests start.
# The sanitizer run builds only this (and kv_headers).
function(kv_collect_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub ${_subdirs})
    kv_collect_targets(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()
function(kv_add_unit_target)
  kv_collect_targets(${PROJECT_SOURCE_DIR} _all)
  get_property(_skip GLOBAL PROPERTY KV_NON_UNIT_TEST_TARGETS)
  add_custom_target(kv_unit)
  foreach(_t ${_all})
    get_target_property(_type ${_t} TYPE)
    get_target_property(_excluded ${_t} EXCLUDE_FROM_ALL)
    get_target_property(_dir ${_t} SOURCE_DIR)
    string(FIND "${_dir}/" "${PROJECT_SOURCE_DIR}/src/" _in_src)
    if((_type STREQUAL "EXECUTABLE" OR _type STREQUAL "MODULE_LIBRARY") AND NOT _excluded AND NOT _t IN_LIST _skip
       AND NOT _in_src EQUAL 0)
      add_dependencies(kv_unit ${_t})
    endif()
  endforeach()
  add_custom_target(kv_headers)
  get_property(_openers GLOBAL PROPERTY KV_UNITY_BATCH_OPENERS)
  string(REPLACE ";" "\n" _openers "${_openers}")
  file(WRITE ${CMAKE_BINARY_DIR}/kv_unity_batch_openers.txt "${_openers}\n")
  get_property(_checks GLOBAL PROPERTY KV_HEADER_CHECKS)
  if(_checks)
    add_dependencies(kv_headers ${_checks})
  endif()
endfunction()

# The order of the dynamic loader's search (KV_LOAD_ORDER). At start the
# loader looks up every symbol a library refers to (Qt's libraries are bound
# at once, and every vtable entry is a reference) along the program's
# libraries in their load order, first the program's own list, then theirs
# level by level. The suite's libraries come first in that order and the
# large C++ libraries of GDAL's dependencies (xerces-c, GEOS, Poppler, the
# KML libraries), which look up mostly their own symbols, came a hundred and
# more libraries later: most of a program's start went into those walks.
# kv_order_load_scopes() puts, in front of each program's and loadable
# module's own list, the outside libraries it loads anyway to which the most
# lookups go: by the number of references the outside libraries' dynamic
# relocations make to the symbols each defines (cmake/KvLoadOrder.py, its
# own included), those our libraries link directly counted as 5000 more, so
# that a lookup ends after a few libraries. Qt Core, bound to from every Qt
# library but with few relocations of its own, came seventeenth by the
# relocation counts alone: Kalvora3D's start walked 2.5 times as many
# libraries. What a program
# loads stays the same: only libraries of its own closure are named, where it
# links them.
option(KV_LOAD_ORDER "Put the heavily bound outside libraries first in each program's load order" ON)
# Outside libraries to which at least this many lookups go come first.
set(KV_LOAD_ORDER_MIN_BINDINGS 300)
set(KV_LOAD_ORDER_DIRECT_WEIGHT 5000)

# The shared library files a target links, through our targets and the
# imported ones (kept in the global property KV_LINK_FILES_<target>).
function(kv_link_files target out)
  get_property(_done GLOBAL PROPERTY KV_LINK_FILES_${target} SET)
  if(_done)
    get_property(_files GLOBAL PROPERTY KV_LINK_FILES_${target})
    set(${out} ${_files} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY KV_LINK_FILES_${target} "")
  set(_files)
  get_target_property(_type ${target} TYPE)
  get_target_property(_imported ${target} IMPORTED)
  if(_imported)
    get_target_property(_configs ${target} IMPORTED_CONFIGURATIONS)
    set(_props IMPORTED_LOCATION_RELWITHDEBINFO IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION)
    foreach(_c ${_configs})
      list(APPEND _props IMPORTED_LOCATION_${_c})
    endforeach()
    foreach(_p ${_props})
      get_target_property(_loc ${target} ${_p})
      if(_loc AND _loc MATCHES "\\.so")
        list(APPEND _files ${_loc})
        break()
      endif()
    endforeach()
    get_target_property(_links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    set(_links)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${target} LINK_LIBRARIES)
    endif()
    get_target_property(_iface ${target} INTERFACE_LINK_LIBRARIES)
    list(APPEND _links ${_iface})
  endif()
  foreach(_l ${_links})
    if(_l MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
      set(_l ${CMAKE_MATCH_1})
    endif()
    if(_l MATCHES "^\\$<" OR _l MATCHES "-NOTFOUND$" OR _l STREQUAL "")
      continue()
    endif()
    if(TARGET ${_l})
      kv_link_files(${_l} _more)
      list(APPEND _files ${_more})
    elseif(IS_ABSOLUTE "${_l}" AND _l MATCHES "\\.so")
      list(APPEND _files ${_l})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _files)
  set_property(GLOBAL PROPERTY KV_LINK_FILES_${target} ${_files})
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# The libraries a library file loads (itself first), from ldd, with their
# numbers of symbol relocations: KV_LDD_<file> and KV_RELOCS_<library>.
function(kv_library_closure file out)
  string(MAKE_C_IDENTIFIER "${file}" _id)
  get_property(_have GLOBAL PROPERTY KV_LDD_${_id} SET)
  if(NOT _have)
    get_filename_component(_real ${file} REALPATH)
    execute_process(COMMAND ldd ${_real} OUTPUT_VARIABLE _ldd ERROR_QUIET RESULT_VARIABLE _rc)
    set(_libs ${_real})
    if(_rc EQUAL 0)
      string(REGEX MATCHALL "=> /[^ \n]+" _m "${_ldd}")
      foreach(_x ${_m})
        string(REGEX REPLACE "^=> " "" _x "${_x}")
        get_filename_component(_x ${_x} REALPATH)
        list(APPEND _libs ${_x})
      endforeach()
    endif()
    list(REMOVE_DUPLICATES _libs)
    set_property(GLOBAL PROPERTY KV_LDD_${_id} ${_libs})
  endif()
  get_property(_libs GLOBAL PROPERTY KV_LDD_${_id})
  set(${out} ${_libs} PARENT_SCOPE)
endfunction()

function(kv_order_load_scopes)
  if(NOT KV_LOAD_ORDER OR NOT KV_SHARED_LIBS OR KV_SANITIZE OR KV_FUZZ)
    return()
  endif()
  find_program(_readelf NAMES readelf)
  find_program(_nm NAMES nm)
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT _readelf OR NOT _nm OR NOT Python3_Interpreter_FOUND)
    message(STATUS "Load order: no readelf, nm or Python, left as linked")
    return()
  endif()
  kv_collect_targets(${PROJECT_SOURCE_DIR} _all)
  # Each program's and module's closure of outside libraries, and all of them.
  set(_targets)
  set(_every)
  foreach(_t ${_all})
    get_target_property(_type ${_t} TYPE)
    if(NOT _type STREQUAL "EXECUTABLE" AND NOT _type STREQUAL "MODULE_LIBRARY")
      continue()
    endif()
    kv_link_files(${_t} _files)
    set(_front)
    set(_direct)
    foreach(_f ${_files})
      kv_library_closure(${_f} _closure)
      list(GET _closure 0 _real)
      list(APPEND _direct ${_real})
      list(APPEND _front ${_closure})
    endforeach()
    if(NOT _front)
      continue()
    endif()
    list(REMOVE_DUPLICATES _front)
    list(REMOVE_DUPLICATES _direct)
    set(_front_${_t} ${_front})
    set(_direct_${_t} ${_direct})
    list(APPEND _targets ${_t})
    list(APPEND _every ${_front})
  endforeach()
  if(NOT _targets)
    return()
  endif()
  list(REMOVE_DUPLICATES _every)
  # How many lookups end in each library (cmake/KvLoadOrder.py), once for all.
  set(_weights_file ${CMAKE_BINARY_DIR}/kv_load_order.txt)
  execute_process(
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/KvLoadOrder.py ${_weights_file}
              ${CMAKE_BINARY_DIR}/kv_load_order_symbols.json ${_every}
      RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(STATUS "Load order: cmake/KvLoadOrder.py failed (${_rc}), left as linked")
    return()
  endif()
  file(STRINGS ${_weights_file} _lines)
  foreach(_line ${_lines})
    string(REGEX MATCH "^([0-9]+) (.+)$" _m "${_line}")
    string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_2}" _id)
    set(_w_${_id} ${CMAKE_MATCH_1})
  endforeach()
  foreach(_t ${_targets})
    set(_direct ${_direct_${_t}})
    set(_weighed)
    foreach(_lib ${_front_${_t}})
      string(MAKE_C_IDENTIFIER "${_lib}" _id)
      set(_n 0)
      if(DEFINED _w_${_id})
        set(_n ${_w_${_id}})
      endif()
      # The libraries our own code links are where most of its references
      # go (the weights count only the outside libraries' references).
      if(_lib IN_LIST _direct)
        math(EXPR _n "${_n} + ${KV_LOAD_ORDER_DIRECT_WEIGHT}")
      endif()
      # The C and C++ runtime first, as linked: every library binds to them,
      # and what they define stays theirs.
      get_filename_component(_name ${_lib} NAME)
      if(_name MATCHES "^lib(c|m|stdc\\+\\+|gcc_s)\\.so")
        set(_n 999999999)
      endif()
      if(_n GREATER_EQUAL KV_LOAD_ORDER_MIN_BINDINGS OR _lib IN_LIST _direct)
        # Sortable: the count zero-padded, so that a descending sort orders by it.
        string(LENGTH "${_n}" _len)
        math(EXPR _pad "9 - ${_len}")
        string(REPEAT "0" ${_pad} _zeros)
        list(APPEND _weighed "${_zeros}${_n}|${_lib}")
      endif()
    endforeach()
    if(NOT _weighed)
      continue()
    endif()
    list(SORT _weighed ORDER DESCENDING)
    set(_order)
    foreach(_w ${_weighed})
      string(REGEX REPLACE "^[0-9]+\\|" "" _lib "${_w}")
      list(APPEND _order ${_lib})
    endforeach()
    # Before the objects and the target's own libraries on the link line.
    target_link_options(${_t} BEFORE PRIVATE "LINKER:--push-state,--no-as-needed" ${_order} "LINKER:--pop-state")
  endforeach()
endfunction()
