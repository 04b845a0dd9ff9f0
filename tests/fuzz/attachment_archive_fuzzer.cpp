// libFuzzer target for the ZIP archive reader and the readers on top of it: any bytes, read as each kind of document,
// as a text file, as HTML and as a bare archive, must give text that is valid UTF-8 without NULs or a reason of
// printable ASCII, within the limits. The limits are the shipped ones, so that the cost limits of the run
// (scripts/fuzz-attachments.sh: memory, largest allocation, time) hold for what a user's mail client allows. The fuzz
// build skips the CRC-32 check, so that changed bytes inside stored entries reach the XML readers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mail/attachments/attachment_text.h"
#include "mail/attachments/zip_archive.h"
#include "mail/charset/utf8.h"
#include "input_heap.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequirePrintable(const std::string& reason) {
  for (const char c : reason) Require(c >= 0x20 && c <= 0x7E);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const input_heap::CInputHeap heap;  // what reading this input holds at once, checked at its end
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const AttachmentLimits limits;

  ReadResult<CZipArchive> archive = CZipArchive::Open(bytes, limits.zip);
  if (archive.ok()) {
    std::size_t extracted = 0;
    for (const ZipEntry& entry : archive.value().Entries()) {
      ReadResult<std::string> data = archive.value().Extract(entry);
      if (data.ok()) extracted += data.value().size();
      if (!data.ok()) RequirePrintable(data.failure().message);
    }
    Require(extracted <= limits.zip.maxTotalBytes);
  } else {
    RequirePrintable(archive.failure().message);
  }

  for (const char* name : {"a.docx", "a.xlsx", "a.pptx", "a.odt", "a.txt", "a.html", "unnamed"}) {
    const AttachmentText read = ReadAttachmentText(bytes, name, "application/octet-stream", limits);
    std::string checked;
    AppendUtf8Checked(read.text, checked);
    Require(checked == read.text);
    Require(read.text.find('\0') == std::string::npos);
    Require(read.text.size() <= limits.maxTextBytes);
    Require(read.outcome == AttachmentOutcome::kText || read.text.empty());
    RequirePrintable(read.reason);
  }
  return 0;
}
