# Attachments read outside the client's process (external/): the settings, what the client and the helper program
# tell each other, what helper runs may cost and the names of their folders need no Windows and are built for every
# flavour; the reader that runs the helper in a job object is part of corvidex_core on Windows, for Corvidex.dll and
# the tests' probe. The helper itself is tools/corvidex-attachment-reader.
target_sources(corvidex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/reader_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helper_protocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helper_run_budget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/private_folder_name.cpp)
if(WIN32)
  target_sources(corvidex_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/folder_cleanup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/helper_attachment_reader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/helper_process.cpp
    ${CMAKE_CURRENT_LIST_DIR}/job_object.cpp
    ${CMAKE_CURRENT_LIST_DIR}/private_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wide_text.cpp)
endif()
if(WIN32)
  # The folder's security descriptor (advapi32), the helper's memory counters (kernel32, looked up at run time).
  target_link_libraries(corvidex_core PUBLIC advapi32)
endif()
