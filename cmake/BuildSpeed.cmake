# Unity batches, made once every folder has made its targets (the top
# CMakeLists.txt calls qvx_build_speed() last): a target's C++ sources
# compiled QVX_UNITY_BATCH at a time, as one translation unit that includes
# them (headers read once, shared templates made once). The batch files
# include the sources by paths relative to themselves, so the compiler cache
# shares them between clones. Sources that a target lists with properties
# of their own stay apart. Names at file scope (anonymous namespaces,
# statics, macros) must then differ between the sources of one target, which
# many targets' sources do not: only the targets listed in
# QVX_UNITY_TARGETS, whose sources compiled together, are batched. A
# "redefinition" error in a qvx_unity_N.cpp file means a source added to a
# listed target clashes with another: rename the name at file scope, or
# take the target off the list.
option(QVX_UNITY "Compile the listed targets' sources in batches (unity build)" ON)
set(QVX_UNITY_BATCH 8 CACHE STRING "Sources in one unity batch")
set(QVX_UNITY_TARGETS
    app_config_dio app_config_homing app_config_limit_switches app_config_settings app_config_wiringcheck_ui
    app_connection app_connection_channels app_connection_connect app_connection_ethercat_pages
    app_connection_firmware_dialog app_connection_pdo app_connection_pdo_events app_connection_session_dialogs
    app_events app_framework_controls app_framework_editing app_framework_texts app_framework_units
    app_model_test_fakes app_scope_core platform_can platform_com platform_files platform_registry
    platform_serial platform_usb portsift_core server_firmware server_pellix_older test_app_config_dio
    test_app_config_e2e test_app_config_event_views test_app_config_events_e2e test_app_config_homing
    test_app_config_limit_switches test_app_config_limits test_app_config_limits_e2e test_app_config_settings
    test_app_connection test_app_connection_channels test_app_connection_ethercat_pages
    test_app_connection_firmware test_app_connection_firmware_dialog test_app_connection_network_view
    test_app_connection_pdo_events test_app_connection_pdo_pages test_app_connection_scan_dialogs
    test_app_editors test_app_editors_analog test_app_editors_motion test_app_events
    test_app_framework_controls test_app_framework_userunits test_app_loops_shell
    test_app_model_identity_transfers test_app_model_loop_transfers test_app_model_motion
    test_app_model_motion_transfers test_app_model_source_transfers test_app_model_unit_signal_transfers
    test_app_scope test_app_scope_core test_e2e_channels test_e2e_firmware test_e2e_firmware_can
    test_e2e_mode_entry test_e2e_multimeter test_e2e_pdo_events test_e2e_pdo_pages test_e2e_scope_view
    test_interfaces test_platform_com test_platform_files test_platform_serial test_platform_ui
    test_platform_ui_frame test_server_commands test_server_firmware test_server_firmware_engine
    test_server_scope test_server_session ui_frame_example ventrel_server)

function(qvx_unity_target name)
  get_target_property(type ${name} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
     OR NOT name IN_LIST QVX_UNITY_TARGETS)
    return()
  endif()
  get_target_property(srcdir ${name} SOURCE_DIR)
  get_target_property(bindir ${name} BINARY_DIR)
  get_target_property(sources ${name} SOURCES)
  set(batchable "")
  set(others "")
  foreach(src IN LISTS sources)
    set(path "${src}")
    if(NOT src MATCHES "^\\$<" AND NOT IS_ABSOLUTE "${src}")
      set(path "${srcdir}/${src}")
    endif()
    set(own "")
    if(path MATCHES "\\.cpp$" AND NOT src MATCHES "^\\$<")
      foreach(prop COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES GENERATED
                   SKIP_UNITY_BUILD_INCLUSION SKIP_PRECOMPILE_HEADERS)
        get_source_file_property(value "${path}" TARGET_DIRECTORY ${name} ${prop})
        if(value)
          set(own TRUE)
        endif()
      endforeach()
    else()
      set(own TRUE)
    endif()
    if(own)
      list(APPEND others "${src}")
    else()
      cmake_path(NORMAL_PATH path)
      list(APPEND batchable "${path}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES batchable)
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  set(dir "${bindir}/CMakeFiles/${name}.unity")
  set(batches "")
  set(index 0)
  set(content "")
  set(n 0)
  foreach(path IN LISTS batchable)
    file(RELATIVE_PATH rel "${dir}" "${path}")
    string(APPEND content "#include \"${rel}\"\n")
    math(EXPR n "${n} + 1")
    if(n EQUAL QVX_UNITY_BATCH)
      file(CONFIGURE OUTPUT "${dir}/qvx_unity_${index}.cpp" CONTENT "${content}" @ONLY)
      list(APPEND batches "${dir}/qvx_unity_${index}.cpp")
      math(EXPR index "${index} + 1")
      set(content "")
      set(n 0)
    endif()
  endforeach()
  if(n GREATER 0)
    file(CONFIGURE OUTPUT "${dir}/qvx_unity_${index}.cpp" CONTENT "${content}" @ONLY)
    list(APPEND batches "${dir}/qvx_unity_${index}.cpp")
  endif()
  set_property(TARGET ${name} PROPERTY SOURCES ${others} ${batches})
endfunction()

function(qvx_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qvx_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(qvx_build_speed)
  if(QVX_UNITY)
    qvx_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(name IN LISTS targets)
      qvx_unity_target(${name})
    endforeach()
  endif()
endfunction()
