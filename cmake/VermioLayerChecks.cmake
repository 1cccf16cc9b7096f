# The build holds the layers (included last by the top CMakeLists.txt, once every target exists):
# - the tools, the server and the fuzzers load no SDL, curl, fontconfig or ZXing;
# - an include across a layer is refused: each check below is a file that includes a header of
#   a layer above its target's; building it must fail on exactly that header.
if(NOT (VERMIO_BUILD_TESTS OR VERMIO_FUZZ))
  return()
endif()
set(dir ${PROJECT_SOURCE_DIR}/tests/layers)

set(lean_programs)
foreach(t arena-run vermio-server vermio-net
          fuzz_skin_table fuzz_ai_table fuzz_name_table fuzz_language_table fuzz_task_config
          fuzz_app_config fuzz_kcp_input fuzz_rpc fuzz_records fuzz_stream)
  if(TARGET ${t})
    list(APPEND lean_programs $<TARGET_FILE:${t}>)
  endif()
endforeach()
set(required)
if(TARGET vermio)
  set(required -DREQUIRED=$<TARGET_FILE:vermio>)
endif()
list(JOIN lean_programs "|" lean_programs)
add_test(NAME layers.tools_and_server_link_no_sdl_curl_fontconfig_zxing
  COMMAND ${CMAKE_COMMAND} "-DPROGRAMS=${lean_programs}" "-DFORBIDDEN=libSDL2|libcurl|libfontconfig|libZXing"
          ${required} -P ${dir}/NoLinkTo.cmake)

function(vermio_must_not_build name source library missing)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${dir}/${source})
  target_link_libraries(${name} PRIVATE ${library})
  add_test(NAME layers.${name}
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DTARGET=${name} -DMISSING=${missing}
            -P ${dir}/MustNotBuild.cmake)
  # One build of the tree at a time.
  set_tests_properties(layers.${name} PROPERTIES RESOURCE_LOCK build_tree)
endfunction()
if(VERMIO_BUILD_TESTS)
  vermio_must_not_build(arena_cannot_include_views arena_includes_view.cpp vermio_arena view/ArenaViews.h)
  vermio_must_not_build(runtime_cannot_include_modules runtime_includes_module.cpp tarn_runtime module/ModuleManager.h)
  vermio_must_not_build(progression_cannot_include_services progression_includes_services.cpp vermio_progression
                        services/AudioChannels.h)
endif()
