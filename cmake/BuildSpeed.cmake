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
# take the target off the list. A source's file-scope helpers go into a
# namespace named after the file inside the anonymous namespace
# (namespace { namespace access_control { ... } }), so that two batch-mates'
# helpers never meet, not even as one overload set.
option(QVX_UNITY "Compile the listed targets' sources in batches (unity build)" ON)
set(QVX_UNITY_BATCH 8 CACHE STRING "Sources in one unity batch")
# The view and model libraries with the most sources compile sixteen to a
# batch: a batch of theirs spends most of its time instantiating the same Qt
# and standard templates and generating the same inline code, once per batch,
# and two batches of eight as one took a quarter to a third less processor
# time (app_model, app_motion). The server's block tables gained nothing so.
# app_model, app_loops and app_shell could join once their sources'
# file-scope names are in namespaces named after their files (Feedback.cpp,
# AnalogFeedback.cpp and DriveModel.cpp share kUnitCount; VelocityLoop.cpp
# and CurrentLoopGroup.cpp kSignificantDigits, the loop views kHelpArticle;
# OpeningScreen.cpp and ProjectFiles.cpp their neighbours' names).
set(QVX_UNITY_WIDE_BATCH 16 CACHE STRING "Sources in one unity batch of the targets in QVX_UNITY_WIDE_TARGETS")
set(QVX_UNITY_WIDE_TARGETS app_motion platform_ui)
set(QVX_UNITY_TARGETS
    app_config_dio app_config_homing app_config_limit_switches app_config_settings app_config_wiringcheck_ui
    app_connection app_connection_channels app_connection_connect app_connection_ethercat_pages
    app_connection_firmware_dialog app_connection_pdo app_connection_pdo_events app_connection_session_dialogs
    app_events app_framework_controls app_framework_editing app_framework_texts app_units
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

# More targets whose sources compile together once the sources listed in
# QVX_UNITY_APART stay out of their batches (each compiles alone, as
# before). An entry of QVX_UNITY_APART is a path from the project's root, or
# the start of one (a folder ending in "/"). The link's PVT source stays
# apart because in a batch it saved no compile time. To find the sources of
# a target that clash, configure a scratch folder with
# -DQVX_UNITY_TRY_ALL=ON (every target in batches) and compile it: each
# "redefinition" or "conflicting declaration"
# names the source to keep apart. Helpers of the same name with other
# parameters in two batch-mates compile, but as one overload set a call could
# pick the other source's helper: one of the two stays apart too
# (app/motor/ConnectionFailureDialog.cpp).
list(APPEND QVX_UNITY_TARGETS
    app_config app_config_dio_views app_config_limits app_connection_network app_connection_pdo_pages
    app_editors app_editors_motion app_framework_userunits app_loops app_model app_motion app_motor
    app_motor_autocomm app_motor_autocomm_start app_motor_autocomm_ui app_motor_autocomm_view
    app_motor_autocomm_worker app_motor_feedback app_motor_phasedetect app_motor_views app_resources app_scope
    app_shell app_shell_test_server platform_ui server_blocks server_link server_link_synqnet server_params server_session
    test_app_config test_app_config_dio_views test_app_framework_editing test_app_units
    test_app_loops test_app_loops_sources_e2e test_app_model test_app_motion test_app_motion_panel
    test_app_motion_seq test_app_motion_steps test_app_motion_views test_app_motor test_app_motor_autocomm
    test_app_motor_autocomm_apply test_app_motor_autocomm_view test_app_motor_feedback
    test_app_motor_loop_feedback test_app_motor_phasedetect test_app_motor_view test_app_scope_view
    test_app_shell test_app_shell_connection test_app_shell_frame test_app_shell_motion
    test_app_shell_motion_panel test_app_shell_render test_app_shell_seq test_e2e_adapter
    test_e2e_autocomm_page test_e2e_autocomm_view test_e2e_can_project test_e2e_commander test_e2e_commands
    test_e2e_editing test_e2e_engine test_e2e_firmware_dialog test_e2e_loop_feedback test_e2e_motor_page
    test_e2e_phase_detect test_e2e_resolver_pane test_e2e_storage test_e2e_userunits test_server_blocks
    test_server_dcf test_server_inputblocks test_server_params test_server_params_text test_server_pdo
    test_server_readings tools_drivesim server_store server_projectfiles test_server_store test_server_link
    test_server_stored test_tools_drivesim)
set(QVX_UNITY_APART
    server/link/CommunicationManagerPvt
    app/config/ConfAOPane.cpp app/config/IOConfAnalogOuputsView.cpp app/config/IO_DigitalInputsView.cpp
    app/connection/CANOpenTxPDOMappingPage.cpp app/connection/FieldbusConfigPane.cpp
    app/connection/IPConfigPane.cpp app/connection/NetworkConfigView.cpp app/editors/CaptureEditor.cpp
    app/editors/EmulatedEncoderEditor.cpp app/editors/IOBoardEditor.cpp app/editors/ShuntEditor.cpp
    app/framework/userunits/CustomLoadUnitPane.cpp
    app/model/UserUnitSettings.cpp app/model/motion/ProgramImage.cpp app/motion/ActionEditor.cpp
    app/motor/ConnectionFailureDialog.cpp app/motor/FeedbackView.cpp app/motor/MotorEncodeOutView.cpp
    app/loops/PDIOConflictDlg.cpp app/resources/DigitalIODialogs.cpp
    app/resources/EtherCatPdoMappingDialogs.cpp app/resources/ScopeDialogs.cpp
    app/resources/ShellStrings.cpp app/resources/ThemeImages.cpp app/scope/GraphDisplay.cpp
    app/scope/ScopeSettingsPage.cpp app/shell/MainFrame.cpp app/shell/MainFrameConnection.cpp
    app/shell/MainFrameRouting.cpp app/shell/MainFrameRules.cpp app/shell/MainFrameState.cpp app/shell/MainFrameViews.cpp
    app/shell/MainFrameHotKey.cpp app/shell/MainFrameServices.cpp app/shell/MainFrameStatus.cpp
    platform/ui/ListCtrl.cpp platform/ui/PopupMenuService.cpp platform/ui/PrintSetupService.cpp
    server/link/CommunicationManagerCanThread.cpp server/link/Rs232Ventrel.cpp server/link/TestVentrel.cpp
    server/session/DriveSessionModeEntry.cpp server/session/DriveSessionModes.cpp
    server/session/DriveSessionTransfers.cpp server/session/DriveSessionVersions.cpp
    tests/app/config/AnalogOutputsViewTest.cpp tests/app/config/DigitalInputsViewTest.cpp
    tests/app/framework/editing/InputRoadTest.cpp tests/app/framework/editing/ViewTest.cpp
    tests/app/units/FixedPointFormatTest.cpp tests/app/loops/CommandSourceViewTest.cpp
    tests/app/loops/OrvanePaneTest.cpp tests/app/loops/PulseSourcePanesTest.cpp
    tests/app/loops/SourceHostView.cpp tests/app/loops/SourcePanesEndToEndTest.cpp
    tests/app/model/DriveConfigurationTest.cpp tests/app/model/IOBoardTest.cpp
    tests/app/model/SourceCalibrationTest.cpp tests/app/motion/MoveCalcsDlgTest.cpp
    tests/app/motor/AutoCommutationRunTest.cpp tests/app/motor/MotorDataObjectTest.cpp
    tests/app/motor/MotorDataViewTest.cpp tests/app/motor/MotorFeedbackObjectTest.cpp
    tests/app/motor/MotorTraceAnalysisTest.cpp tests/app/scope/GraphDisplayViewTest.cpp
    tests/app/shell/SeqRunEndToEndTest.cpp tests/app/shell/SimulatorProgramEndToEndTest.cpp
    tests/app/shell/WaveformEndToEndTest.cpp tests/e2e/can/CanDriveCommandsTest.cpp
    tests/e2e/commander/MotionEngineEndToEndTest.cpp tests/e2e/commands/RawMessagesEndToEndTest.cpp
    tests/e2e/engine/EngineLinkEndTest.cpp tests/e2e/storage/StorageAreasTest.cpp
    tests/server/inputblocks/OutputBlocksProjectTextTest.cpp
    tests/server/params/ParameterValuesTest.cpp tests/server/pdo/PdoProjectTextTest.cpp
    tests/server/projectfiles/DcfImageProbeBlock.cpp tests/server/readings/AnalogOutputViewStoreTest.cpp)
option(QVX_UNITY_TRY_ALL "Batch every target's sources, listed or not (to find the clashes)" OFF)

function(qvx_unity_target name)
  get_target_property(type ${name} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
     OR NOT (name IN_LIST QVX_UNITY_TARGETS OR QVX_UNITY_TRY_ALL))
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
    if(NOT own)
      file(RELATIVE_PATH from_root "${PROJECT_SOURCE_DIR}" "${path}")
      cmake_path(NORMAL_PATH from_root)
      foreach(apart IN LISTS QVX_UNITY_APART)
        string(FIND "${from_root}" "${apart}" at)
        if(at EQUAL 0)
          set(own TRUE)
        endif()
      endforeach()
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
  set(size ${QVX_UNITY_BATCH})
  if(name IN_LIST QVX_UNITY_WIDE_TARGETS)
    set(size ${QVX_UNITY_WIDE_BATCH})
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
    if(n EQUAL size)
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
