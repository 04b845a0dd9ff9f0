# corvidex_core: the logic of the search-index plug-in that every flavour builds (full-text binding, index database,
# message parser, readers of attached documents, document mapping, diagnostic log, the progress dialog's state and
# pace). Corvidex.dll links it on Windows; natively the unit tests, fuzzer and benchmark do. Sources include each other by their path below corvidex/ ("mail/mail_message.h").
add_library(corvidex_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mail/mail_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/mime_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attached_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/thread_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/charset/charset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/charset/cp932.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/charset/cp932_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/charset/euc_jp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/charset/iso_2022_jp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/charset/single_byte.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/charset/utf8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/mime/content_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/mime/encoded_words.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/mime/html_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/mime/mime_entity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/mime/multipart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/mime/part_headers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/mime/structure_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/mime/transfer_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attachments/attachment_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attachments/inflate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attachments/office_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attachments/ooxml_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attachments/text_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attachments/text_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attachments/utf16.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attachments/xlsx_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attachments/xml_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attachments/xml_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mail/attachments/zip_archive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/estraier_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/estraier_db.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/estraier_db_put_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/estraier_db_put_decoded_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/estraier_db_documents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/index_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/index_census.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/index_rebuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/volume_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/message_document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/conversation_attributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/conversation_link_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/estraier_db_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/link_table_of_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/document_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/encoded_words_in_utf8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/header_attribute_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/index_open_failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/index_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/index_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/md5.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/message_indexer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index/recent_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log/diagnostic_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog/progress_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/autoindex_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/batch_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/batch_writer_removals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/check_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/folder_listing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/folder_removals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoindex/quiet_update_policy.cpp)
target_include_directories(corvidex_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  # The conversion between the client's code page and UTF-8, shared by the plug-in and corvidex-search.
  target_sources(corvidex_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/text/code_page.cpp)
  if(CORVIDEX_TICK_STATS)
    # The jobs' measurements reach into the index database, which times its calls of the library.
    target_sources(corvidex_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/jobs/job_stats.cpp)
    target_compile_definitions(corvidex_core PUBLIC CORVIDEX_TICK_STATS)
  endif()
endif()
target_link_libraries(corvidex_core PUBLIC common)
# zlib inflates the entries of attached documents. Windows binaries link Debian's static mingw-w64 build of it, so
# that they still import only system DLLs; natively the system's shared library does.
if(WIN32)
  find_library(MAILINDEX_ZLIB_STATIC NAMES libz.a REQUIRED)
  find_path(MAILINDEX_ZLIB_INCLUDE zlib.h REQUIRED)
  target_include_directories(corvidex_core PRIVATE ${MAILINDEX_ZLIB_INCLUDE})
  target_link_libraries(corvidex_core PUBLIC ${MAILINDEX_ZLIB_STATIC})
else()
  find_package(ZLIB REQUIRED)
  target_link_libraries(corvidex_core PUBLIC ZLIB::ZLIB)
endif()
if(NOT WIN32)
  set_target_properties(corvidex_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(corvidex_core PUBLIC dl)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/external/external.cmake)
