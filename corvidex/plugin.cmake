# Corvidex.dll: the plug-in shell, the index and purge jobs, the fiber progress dialog and the resources.
# Everything but the library's entry point, so that test programs can drive the dialog and the jobs themselves.
add_library(corvidex_plugin OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/plugin_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plugin_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/corvidex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/external_attachment_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jobs/job_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jobs/job_faults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jobs/job_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jobs/job_summary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jobs/folder_walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jobs/index_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jobs/message_read_ahead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jobs/rebuild_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jobs/current_folder_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jobs/purge_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog/progress_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/quiet_updater.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/quiet_updater_reports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/quiet_update_suspension.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/search_window_launch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/update_worker.cpp)
target_include_directories(corvidex_plugin PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(corvidex_plugin PUBLIC corvidex_core common comctl32)

# The plug-in's allocations keep out of the C runtime's heap, where the library's word cache lives (a first index of
# 50,000 messages left the client's process 60 MiB larger without it).
add_library(Corvidex SHARED
  ${CMAKE_CURRENT_LIST_DIR}/plugin_entry.cpp
  ${CMAKE_SOURCE_DIR}/common/module_heap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Corvidex.rc)
target_link_libraries(Corvidex PRIVATE corvidex_plugin)
mailindex_plugin(Corvidex)

# The sample configuration lies beside the library, as the plug-in expects it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Corvidex.conf ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Corvidex.conf COPYONLY)
