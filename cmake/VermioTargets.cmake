# Shared build rules and the helpers every folder's CMakeLists.txt uses.

# Warnings and determinism flags for our own code only (third-party headers come in as SYSTEM).
add_library(vermio_options INTERFACE)
target_compile_options(vermio_options INTERFACE
  -Wall -Wextra -Wpedantic
  $<$<BOOL:${VERMIO_WERROR}>:-Werror>
  # GCC 12 reports these two falsely inside the standard library (std::regex, std::string
  # concatenation) once optimisation and sanitizers are on; they stay visible as warnings.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-error=maybe-uninitialized -Wno-error=restrict>
  # The arena must compute bit-identical results on every build: no fused multiply-add.
  -ffp-contract=off)
target_compile_definitions(vermio_options INTERFACE
  VERMIO_VERSION="${PROJECT_VERSION}"
  VERMIO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

if(VERMIO_SANITIZE)
  add_compile_options(-fsanitize=${VERMIO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VERMIO_SANITIZE})
endif()
if(VERMIO_FUZZ)
  # -fno-sanitize=function: clang 14 cannot emit its checks for coroutine frames.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every direct child folder of DIR that has a CMakeLists.txt, in name order.
function(vermio_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Collects the .cpp files below the current folder (optionally limited to SUBDIRS).
function(vermio_glob_sources out)
  cmake_parse_arguments(A "" "" "SUBDIRS;EXCLUDE" ${ARGN})
  set(patterns)
  if(A_SUBDIRS)
    foreach(d IN LISTS A_SUBDIRS)
      list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    endforeach()
  else()
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${patterns})
  foreach(ex IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  list(SORT srcs)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# An include root of its own for a target: a folder under the build tree with links to only
# the named folders of BASE. A library whose public include directory is such a root lets its
# files (and its dependents) include "folder/Header.h" for exactly those folders and the
# folders of its dependencies: an include of a layer above fails to build.
function(vermio_include_root out name base)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(d IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${base}/${d})
      message(FATAL_ERROR "vermio_include_root(${name}): ${base}/${d} is not a folder")
    endif()
    if(NOT EXISTS ${root}/${d})
      file(CREATE_LINK ${base}/${d} ${root}/${d} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# vermio_library(name [SUBDIRS d...] [INCLUDE dir | EXPOSE d...] [DEPS ...] [PRIVATE_DEPS ...])
# A static library of every .cpp below the folder (or its SUBDIRS). Its headers are included
# from INCLUDE (default: the folder), or with EXPOSE from an include root holding only the
# named folders of the current folder (see vermio_include_root).
function(vermio_library name)
  cmake_parse_arguments(A "" "INCLUDE" "SUBDIRS;DEPS;PRIVATE_DEPS;EXCLUDE;EXPOSE" ${ARGN})
  vermio_glob_sources(srcs SUBDIRS ${A_SUBDIRS} EXCLUDE ${A_EXCLUDE})
  if(A_EXPOSE)
    vermio_include_root(A_INCLUDE ${name} ${CMAKE_CURRENT_SOURCE_DIR} ${A_EXPOSE})
  elseif(NOT A_INCLUDE)
    set(A_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT srcs)
    # Headers only so far: dependents still link and find the include directory.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${A_INCLUDE})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${A_INCLUDE})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE vermio_options ${A_PRIVATE_DEPS})
endfunction()

# vermio_test(name SOURCES ... DEPS ... [LABELS ...])
# A GoogleTest executable registered with CTest, one CTest entry per test case.
function(vermio_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT A_SOURCES)
    vermio_glob_sources(A_SOURCES)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vermio_options ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  # setup.sh and .ci/run export SDL_VIDEODRIVER=offscreen and SDL_AUDIODRIVER=dummy, so no
  # test opens a window or an audio device.
  set(props)
  if(A_LABELS)
    set(props PROPERTIES LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    ${props}
    DISCOVERY_TIMEOUT 60)
endfunction()

# vermio_bench(name SOURCES ... DEPS ...) — a Google Benchmark executable (not run by CTest).
function(vermio_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    vermio_glob_sources(A_SOURCES)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vermio_options ${A_DEPS} benchmark::benchmark)
endfunction()

# vermio_fuzz(name SOURCES ... DEPS ...) — a libFuzzer target, also run briefly by CTest.
function(vermio_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vermio_options ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name}.smoke COMMAND ${name} -runs=2000)
endfunction()

# Generates C++ from .proto files into a static library.
function(vermio_proto_library name)
  cmake_parse_arguments(A "" "" "PROTOS;DEPS" ${ARGN})
  add_library(${name} STATIC)
  target_link_libraries(${name} PUBLIC protobuf::libprotobuf ${A_DEPS})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/proto)
  file(MAKE_DIRECTORY ${out})
  protobuf_generate(TARGET ${name} PROTOS ${A_PROTOS} LANGUAGE cpp
    IMPORT_DIRS ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/framework/network
    PROTOC_OUT_DIR ${out})
  target_include_directories(${name} SYSTEM PUBLIC ${out})
  target_compile_options(${name} PRIVATE -w)
endfunction()
