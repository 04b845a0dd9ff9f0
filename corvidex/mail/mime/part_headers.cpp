/*
 * Reads a part's Content-Type, Content-Disposition and Content-Transfer-Encoding fields into
 * PartHeaders, filling in the default media type and the file name. IsAttachedFile then decides
 * from them whether a part counts as a file.
 */
#include "mail/mime/part_headers.h"

#include "mail/mime/mime_entity.h"

namespace {
std::string FieldValue(const CMailMessage::HeaderTable& headers, std::string_view name) {
  const std::string* value = FindHeaderField(headers, name);
  return value ? *value : std::string();
}
}  // namespace

PartHeaders ReadPartHeaders(const CMailMessage::HeaderTable& headers, bool digestPart) {
  PartHeaders part;
  part.contentTypeValue = FieldValue(headers, "Content-Type");
  part.type = ParseContentField(part.contentTypeValue);
  part.disposition = ParseContentField(FieldValue(headers, "Content-Disposition"));
  part.encoding = FindTransferEncoding(FieldValue(headers, "Content-Transfer-Encoding"));
  part.mediaType = part.type.token;
  // A token without '/' counts as malformed, whether it is empty or something like "text". In a
  // digest, a part with no Content-Type becomes message/rfc822.
  if (part.mediaType.find('/') == std::string::npos) part.mediaType = digestPart ? "message/rfc822" : "text/plain";
  part.fileName = FindTextParameter(part.disposition, "filename");
  // The disposition's filename wins over the type's name.
  if (!part.fileName) part.fileName = FindTextParameter(part.type, "name");
  return part;
}

bool IsAttachedFile(const PartHeaders& part) {
  const bool saysAttachment = part.disposition.token == "attachment";
  // An embedded message's non-text type alone does not make it a file.
  if (part.IsMessage()) return saysAttachment || part.Named();
  return saysAttachment || part.Named() || part.Major() != "text";
}
