// The attributes that every document of a message carries, whichever way its text was read: shared by the
// undecoded and the decoded document so that both name and fill them alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "index/estraier_api.h"
#include "mail/attached_files.h"
#include "mail/mail_message.h"

// Attributes of our own that a document read with its attached files (Corvidex.conf's attachments=text) carries
// when its message has any: the names of every file (kAttachmentNamesSeparator between two), and the names of the
// files whose texts follow the body's as the document's last texts, one for each.
inline constexpr const char* kAttachmentsAttribute = "cvdx-attachments";
inline constexpr const char* kAttachmentTextsAttribute = "cvdx-attachment-texts";
inline constexpr std::string_view kAttachmentNamesSeparator = " | ";

// "@uri" (the scheme followed directly by path, UTF-8), "@type" and "@size" (size in bytes, written in decimal).
void AddMessageAttributes(const CEstraierApi& api, ESTDOC* document, const char* path, std::size_t size);

// The attributes and hidden texts that the header fields give through CHeaderAttributeMap, with their values as
// headers holds them.
void AddHeaderAttributes(const CEstraierApi& api, ESTDOC* document, const CMailMessage::HeaderTable& headers);

// The texts of files after the body's, and the two attributes that name them (nothing without files). A text that
// the library would drop (nothing but blanks and control characters) is not added, nor named.
void AddAttachedFiles(const CEstraierApi& api, ESTDOC* document, const std::vector<AttachedFile>& files);

// The names of a value of kAttachmentsAttribute or kAttachmentTextsAttribute, in their order.
std::vector<std::string> SplitAttachmentNames(std::string_view value);
