// The attributes that every document of a message carries, whichever way its text was read: shared by the
// undecoded and the decoded document so that both name and fill them alike.
#pragma once

#include <cstddef>

#include "index/estraier_api.h"
#include "mail/mail_message.h"

// "@uri" (the scheme followed directly by path, UTF-8), "@type" and "@size" (size in bytes, written in decimal).
void AddMessageAttributes(const CEstraierApi& api, ESTDOC* document, const char* path, std::size_t size);

// The attributes and hidden texts that the header fields give through CHeaderAttributeMap, with their values as
// headers holds them.
void AddHeaderAttributes(const CEstraierApi& api, ESTDOC* document, const CMailMessage::HeaderTable& headers);
