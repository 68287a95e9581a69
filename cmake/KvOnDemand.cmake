# Outside libraries loaded on their first call (KV_ON_DEMAND_GDAL).
#
# GDAL with PROJ brings some 110 shared libraries of its own into every
# program that links it, and the dynamic loader's work on them (mapping them,
# binding their symbols) was about half of a program's start, although a
# program uses them only once a map layer, a raster or a coordinate transform
# is read. kv_add_on_demand_library(<name> <imported targets...>) makes the
# shared library <name> that exports every function of those libraries under
# its own name: a library of ours links it in their place (with their headers),
# and the first call of any of the functions loads the outside library that
# defines it (cmake/ondemand/kvOnDemandLoad.cpp); from then on each entry
# jumps straight to its function. Only functions go through it: a library
# that refers to data of the outside libraries (type information of a class
# it derives from one of theirs, a variable) links them directly.
#
# Off in the sanitizer and fuzzing builds, which link the outside libraries
# as they are.
option(KV_ON_DEMAND_GDAL "Load GDAL and PROJ on their first call instead of at start" ON)
set(KV_ON_DEMAND_BUILT OFF)
if(KV_ON_DEMAND_GDAL AND KV_SHARED_LIBS AND NOT KV_SANITIZE AND NOT KV_FUZZ
   AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    # The entries are written in assembly (kv_on_demand_stub.py).
    enable_language(ASM)
    set(KV_ON_DEMAND_BUILT ON)
  endif()
endif()

function(kv_on_demand_location target out)
  set(_props IMPORTED_LOCATION_RELWITHDEBINFO IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_NOCONFIG IMPORTED_LOCATION)
  get_target_property(_configs ${target} IMPORTED_CONFIGURATIONS)
  if(_configs)
    foreach(_c ${_configs})
      list(APPEND _props IMPORTED_LOCATION_${_c})
    endforeach()
  endif()
  foreach(_p ${_props})
    get_target_property(_loc ${target} ${_p})
    if(_loc)
      get_filename_component(_loc ${_loc} REALPATH)
      set(${out} ${_loc} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "kv_add_on_demand_library: no library file for ${target}")
endfunction()

# The library files of imported targets or of files named as they are.
function(kv_on_demand_files out)
  set(_files)
  foreach(_t ${ARGN})
    if(TARGET ${_t})
      kv_on_demand_location(${_t} _loc)
    else()
      get_filename_component(_loc ${_t} REALPATH)
    endif()
    list(APPEND _files ${_loc})
  endforeach()
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# The shared library <name> of the entries in <stub> (written by
# kv_on_demand_stub.py) and their lookup.
function(kv_on_demand_standin name stub)
  add_library(${name} SHARED ${stub} ${PROJECT_SOURCE_DIR}/cmake/ondemand/kvOnDemandLoad.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF DEFINE_SYMBOL "")
  target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
  target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  kv_target_warnings(${name})
endfunction()

# kv_add_on_demand_library(<name> <imported targets or library files...>
#   [LOCAL <targets or files...>] [KEEP <targets or files...>]
#   [HEADERS <targets...>] [SIGNALS <targets...>]): the stand-in library when KV_ON_DEMAND_GDAL is on
# and the build is neither sanitized nor fuzzed, else an interface library
# that links the libraries themselves. A LOCAL library is loaded apart from
# the program's global scope, binding to itself first, and only its C++
# functions get entries (one that exports C functions under another
# library's names). The functions that a KEEP library (one the programs load
# at start anyway) exports too stay with it; HEADERS adds the include folders
# of targets whose headers the libraries' own headers include. The Qt
# signals that the headers of a SIGNALS target declare get no entries
# (kv_on_demand_stub.py): our code connects to them by name.
function(kv_add_on_demand_library name)
  cmake_parse_arguments(ARG "" "" "LOCAL;KEEP;HEADERS;SIGNALS" ${ARGN})
  set(_targets ${ARG_UNPARSED_ARGUMENTS} ${ARG_LOCAL})
  if(NOT KV_ON_DEMAND_BUILT)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${_targets})
    return()
  endif()
  kv_on_demand_files(_files ${ARG_UNPARSED_ARGUMENTS})
  kv_on_demand_files(_local_files ${ARG_LOCAL})
  set(_local)
  if(_local_files)
    set(_local --local ${_local_files})
  endif()
  kv_on_demand_files(_keep ${ARG_KEEP})
  if(_keep)
    list(PREPEND _keep --keep)
  endif()
  set(_signals)
  foreach(_t ${ARG_SIGNALS})
    get_target_property(_dirs ${_t} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(_d ${_dirs})
      if(IS_DIRECTORY "${_d}")
        list(APPEND _signals ${_d})
      endif()
    endforeach()
  endforeach()
  if(_signals)
    list(PREPEND _signals --signals-in)
  endif()
  set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_entries.S)
  set(_generator ${PROJECT_SOURCE_DIR}/cmake/ondemand/kv_on_demand_stub.py)
  add_custom_command(OUTPUT ${_stub}
      COMMAND ${Python3_EXECUTABLE} ${_generator} ${_stub} ${_files} ${_local} ${_keep} ${_signals}
      DEPENDS ${_generator} ${_files} ${_local_files}
      COMMENT "Entries of ${name} for ${_targets}"
      VERBATIM)
  kv_on_demand_standin(${name} ${_stub})
  # Their headers (and compile definitions) without their libraries.
  foreach(_t ${_targets} ${ARG_HEADERS})
    if(TARGET ${_t})
      target_include_directories(${name} SYSTEM INTERFACE $<TARGET_PROPERTY:${_t},INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${_t},INTERFACE_COMPILE_DEFINITIONS>)
    endif()
  endforeach()
endfunction()

# kv_link_on_demand(<stand-in> <libraries...> [EXCEPT <targets...>]): our
# libraries (every library target below src/ but the EXCEPT ones) that link
# one of <libraries> link <stand-in> in its place. Test programs and the
# programs outside src/ keep what they name.
function(kv_link_on_demand standin)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  set(_replaced ${ARG_UNPARSED_ARGUMENTS})
  kv_collect_targets(${PROJECT_SOURCE_DIR}/src _all)
  foreach(_t ${_all})
    get_target_property(_type ${_t} TYPE)
    get_target_property(_imported ${_t} IMPORTED)
    if(_imported OR _t STREQUAL standin OR _t IN_LIST _replaced OR _t IN_LIST ARG_EXCEPT OR _t MATCHES "_on_demand$"
       OR _type STREQUAL "EXECUTABLE" OR _type STREQUAL "UTILITY")
      continue()
    endif()
    kv_rewrite_links(${_t} FROM ${_replaced} TO ${standin})
  endforeach()
endfunction()

# kv_add_on_demand_part(<name> FILES <sources...> [LINKS <libraries...>]):
# with the stand-ins built and the layer libraries on, the sources leave the
# libraries that list them for the shared library <name> (which links those
# libraries and LINKS), and their layers' libraries link <name>_on_demand:
# a stand-in with an entry for every function the sources define, which loads
# <name> on the first call. It is for code that must link an outside library
# for its data (classes derived from the outside library's, their type
# information and meta-objects) when the rest of our code reaches that
# library through kv_libs_on_demand: the charts derive from QCustomPlot's
# classes. What calls into <name> must use only its functions: a class of it
# derived from, its meta-object or type information named (qobject_cast,
# dynamic_cast, a connection to its signal by member function) is no entry.
# Otherwise the sources stay where they are, and <name> and <name>_on_demand
# are empty interfaces. Test programs link <name> itself.
# The sources of <sources...> that open a unity batch (kv_headers_compiled_first
# counts them into KV_UNITY_BATCH_OPENERS).
function(kv_unity_openers_of out)
  get_property(_kept GLOBAL PROPERTY KV_UNITY_BATCH_OPENERS)
  set_property(GLOBAL PROPERTY KV_UNITY_BATCH_OPENERS)
  kv_headers_compiled_first(_first ${ARGN})
  get_property(_openers GLOBAL PROPERTY KV_UNITY_BATCH_OPENERS)
  set_property(GLOBAL PROPERTY KV_UNITY_BATCH_OPENERS ${_kept})
  set(${out} ${_openers} PARENT_SCOPE)
endfunction()

function(kv_add_on_demand_part name)
  cmake_parse_arguments(ARG "" "" "FILES;LINKS" ${ARGN})
  if(NOT KV_ON_DEMAND_BUILT OR NOT KV_USE_LAYER_LIBS)
    add_library(${name} INTERFACE)
    add_library(${name}_on_demand INTERFACE)
    return()
  endif()
  get_property(_libs GLOBAL PROPERTY KV_LIBRARIES)
  # The sources that open a unity batch change with the sources (they are
  # recounted below for each library that gives sources up, and for <name>).
  get_property(_openers GLOBAL PROPERTY KV_UNITY_BATCH_OPENERS)
  set(_owners)
  foreach(_f ${ARG_FILES})
    set(_owner)
    foreach(_l ${_libs})
      get_target_property(_sources ${_l} SOURCES)
      if(_f IN_LIST _sources)
        kv_unity_openers_of(_was ${_sources})
        if(_was)
          list(REMOVE_ITEM _openers ${_was})
        endif()
        list(REMOVE_ITEM _sources ${_f})
        if(NOT _sources)
          # A library that held only such sources (the well logs' chart)
          # keeps an empty one, and generates no code.
          set(_sources ${PROJECT_BINARY_DIR}/kv_no_sources.cpp)
          if(NOT EXISTS ${_sources})
            file(WRITE ${_sources} "// Written by kv_add_on_demand_part (cmake/KvOnDemand.cmake): a library whose sources moved.\n")
          endif()
          set_target_properties(${_l} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        endif()
        set_property(TARGET ${_l} PROPERTY SOURCES ${_sources})
        kv_unity_openers_of(_now ${_sources})
        list(APPEND _openers ${_now})
        set(_owner ${_l})
        break()
      endif()
    endforeach()
    if(NOT _owner)
      message(FATAL_ERROR "kv_add_on_demand_part(${name}): no library lists ${_f}")
    endif()
    list(APPEND _owners ${_owner})
  endforeach()
  list(REMOVE_DUPLICATES _owners)
  kv_unity_openers_of(_now ${ARG_FILES})
  list(APPEND _openers ${_now})
  set_property(GLOBAL PROPERTY KV_UNITY_BATCH_OPENERS ${_openers})
  add_library(${name}_objects OBJECT ${ARG_FILES})
  target_link_libraries(${name}_objects PUBLIC ${_owners} ${ARG_LINKS})
  kv_target_warnings(${name}_objects)
  kv_use_precompiled_headers(${name}_objects Ui)
  kv_use_unity_build(${name}_objects)
  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
  set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "" LINKER_LANGUAGE CXX)
  # Privately: a test program that links <name> for its classes takes no
  # installers of those libraries with it.
  target_link_libraries(${name} PRIVATE ${_owners} PUBLIC ${ARG_LINKS})
  if(KV_LOAD_ORDER)
    target_link_options(${name} PRIVATE "LINKER:-Bsymbolic")
  endif()
  set_property(GLOBAL APPEND PROPERTY KV_LIBRARY_FILES "${name}|ui")
  set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_on_demand_entries.S)
  set(_generator ${PROJECT_SOURCE_DIR}/cmake/ondemand/kv_on_demand_stub.py)
  add_custom_command(OUTPUT ${_stub}
      COMMAND ${Python3_EXECUTABLE} ${_generator} ${_stub} --objects $<TARGET_FILE_NAME:${name}>
              $<TARGET_OBJECTS:${name}_objects>
      DEPENDS ${_generator} $<TARGET_OBJECTS:${name}_objects> ${name}_objects
      COMMENT "Entries of ${name}"
      VERBATIM COMMAND_EXPAND_LISTS)
  kv_on_demand_standin(${name}_on_demand ${_stub})
  # The library beside the stand-in is found from it.
  set_target_properties(${name}_on_demand PROPERTIES BUILD_RPATH "$ORIGIN")
  # The layer's library links the stand-in, not the library that listed the
  # sources: that one's code generation would wait for the stand-in, which
  # waits for the sources' objects.
  foreach(_o ${_owners})
    get_target_property(_layer ${_o} KV_LAYER_TARGET)
    target_link_libraries(${_layer} PUBLIC ${name}_on_demand)
  endforeach()
endfunction()
