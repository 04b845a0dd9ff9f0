// The settings of Corvidex.conf: every key that Corvidex.dll and the search programs read from it.
#pragma once

#include "setting_keys.h"

enum class CorvidexSetting {
  kIndex,                  // where the index lies (index/index_path.h)
  kDecode,                 // how a message becomes its document (index/document_format.h)
  kAttachments,            // whether attached files give their text
  kReindex,                // whether unchanged messages are skipped (index/message_indexer.h)
  kConversations,          // whether documents keep their conversation's links
  kAutoIndex,              // the quiet updates (autoindex/autoindex_settings.h)
  kSearchMenu,             // the search window's menu item
  kAttachmentFilters,      // the system's document filters for attachments (external/reader_settings.h)
  kAttachmentTimeLimit,    // seconds a helper may take for one attachment
  kAttachmentMemoryLimit,  // MiB a helper may use
  kConverter,              // a converter for one extension: "converter." and the extension
};

inline constexpr SettingKey<CorvidexSetting> kCorvidexSettingKeys[] = {
    {CorvidexSetting::kIndex, "index"},
    {CorvidexSetting::kDecode, "decode"},
    {CorvidexSetting::kAttachments, "attachments"},
    {CorvidexSetting::kReindex, "reindex"},
    {CorvidexSetting::kConversations, "conversations"},
    {CorvidexSetting::kAutoIndex, "autoindex"},
    {CorvidexSetting::kSearchMenu, "searchmenu"},
    {CorvidexSetting::kAttachmentFilters, "attachmentfilters"},
    {CorvidexSetting::kAttachmentTimeLimit, "attachmenttimelimit"},
    {CorvidexSetting::kAttachmentMemoryLimit, "attachmentmemorylimit"},
    {CorvidexSetting::kConverter, "converter.", true},
};

constexpr const char* CorvidexSettingKey(CorvidexSetting setting) { return KeyOf(kCorvidexSettingKeys, setting); }
