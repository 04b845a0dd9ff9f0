// Figures of the message parser and of the mapping of messages onto documents, on a generated corpus:
//   parser throughput (MB/s) on ordinary messages, on one large message and on one with very many header lines
//   (each also at twice the size, so a cost that grows faster than the text shows as a falling rate);
//   the decoding reader's throughput (MB/s) on the same ordinary messages, on MIME messages of the kinds Japanese
//   mail comes in (ISO-2022-JP, base64 UTF-8, quoted-printable, multipart with an attachment, Shift_JIS) beside the
//   plain parser's on them, and on one large multipart message at two sizes;
//   the decoding reader on the MIME messages without a file, without and with their files read (attachments=text),
//   and the look for files that the source stamp makes with that setting, in microseconds a message;
//   PutMessage documents per second, and the same corpus put into the library by a bare loop (fields already
//   extracted), so the ratio shows what the parsing and mapping themselves cost.
// Usage: corvidex_parser_bench [messages, default 3000]
// The puts use the full-text library beside the program: libestraier.so natively; on Windows estraier.dll, found
// by the platform's search order, which begins with the program's own folder.
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "index/estraier_db.h"
#include "mail/mail_message.h"
#include "mail/mime_message.h"

namespace {
using Clock = std::chrono::steady_clock;

#ifdef _WIN32
const CModuleLoader kBesideProgram = CModuleLoader::System();
#else
// The full-text library of this build, beside the program.
ModuleHandle OpenLibraryBesideProgram() {
  const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libestraier.so";
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
const CModuleLoader kBesideProgram{&OpenLibraryBesideProgram, CModuleLoader::System().openRuntimeLibrary,
                                   CModuleLoader::System().findSymbol, CModuleLoader::System().closeModule};
#endif

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A message of the kind the mail client holds: trace lines, folded fields, a Japanese subject, a body of lines.
std::string MakeMessage(int n) {
  std::string text;
  text += "Return-Path: <sender" + std::to_string(n % 97) + "@example.jp>\r\n";
  for (int hop = 0; hop < 4; ++hop) {
    text += "Received: from relay" + std::to_string(hop) + ".example.jp (relay [192.0.2." + std::to_string(hop) +
            "])\r\n\tby mx.example.jp with ESMTP id " + std::to_string(n * 7 + hop) + ";\r\n\tSun, 09 Aug 2009 10:0" +
            std::to_string(hop) + ":00 +0900\r\n";
  }
  text += "Date: Sun, 09 Aug 2009 10:00:00 +0900\r\n";
  text += "From: \xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E <taro@example.jp>\r\n";
  text += "To: team" + std::to_string(n % 13) + "@example.jp,\r\n member@example.jp\r\n";
  text +=
      "Subject: \xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2 " + std::to_string(n) + "\r\n";
  text += "Message-ID: <" + std::to_string(n) + "@example.jp>\r\nMIME-Version: 1.0\r\n";
  text += "Content-Type: text/plain; charset=\"ISO-2022-JP\"\r\nX-Mailer: Edmax\r\n\r\n";
  for (int line = 0; line < 30 + n % 40; ++line) {
    text += "\xE6\x98\xA8\xE6\x97\xA5\xE3\x81\xAE\xE4\xBC\x9A\xE8\xAD\xB0 line " + std::to_string(line) +
            " of the minutes, item " + std::to_string(n + line) + ".\r\n";
  }
  return text;
}

// A large message whose size is in its header block (the body is not scanned): one field folded over many lines.
std::string MakeLargeMessage(std::size_t headerBytes) {
  std::string text = "Subject: large\r\n";
  while (text.size() < headerBytes) text += "\ta folded line of a very long field, 0123456789   \r\n";
  return text + "\r\nbody\r\n";
}

std::string MakeManyHeaderLines(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += (i % 3 == 0 ? "Received: hop " : i % 3 == 1 ? "X-Field-" + std::to_string(i) + ": v " : "\tfolded ");
    text += std::to_string(i) + "\r\n";
  }
  return text + "\r\nbody\r\n";
}

std::string Base64(std::string_view bytes) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? static_cast<std::uint8_t>(bytes[i + k]) : 0);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    if ((i / 3 + 1) % 19 == 0) out += "\r\n";  // lines of 76 characters
  }
  return out + "\r\n";
}

std::string QuotedPrintable(std::string_view bytes) {
  std::string out;
  std::size_t lineLength = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == '\r' || c == '\n') {
      out += c;
      lineLength = 0;
      continue;
    }
    if (lineLength > 72) {
      out += "=\r\n";
      lineLength = 0;
    }
    if (byte >= 0x80 || c == '=') {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += '=';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      lineLength += 3;
    } else {
      out += c;
      ++lineLength;
    }
  }
  return out;
}

// A MIME message of one of five kinds, with a Japanese subject in encoded words and a body of some 2-5 KB.
std::string MakeMimeMessage(int n) {
  const std::string head =
      "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <taro@example.jp>\r\nTo: team@example.jp\r\n"
      "Subject: =?ISO-2022-JP?B?GyRCMnFEajxWGyhC?= " +
      std::to_string(n) + "\r\nDate: Sun, 09 Aug 2009 10:00:00 +0900\r\nMIME-Version: 1.0\r\n";
  const int lines = 30 + n % 40;
  std::string utf8, jis, sjis;
  for (int line = 0; line < lines; ++line) {
    const std::string tail = " line " + std::to_string(line) + " of the minutes.\r\n";
    utf8 += "\xE6\x98\xA8\xE6\x97\xA5\xE3\x81\xAE\xE4\xBC\x9A\xE8\xAD\xB0" + tail;
    jis += "\x1B$B:rF|$N2q5D\x1B(B" + tail;
    sjis += "\x8D\xF0\x93\xFA\x82\xCC\x89\xEF\x8B\x63" + tail;
  }
  switch (n % 5) {
    case 0:
      return head + "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n" + jis;
    case 1:
      return head + "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
             Base64(utf8);
    case 2:
      return head + "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
             QuotedPrintable(utf8);
    case 3:
      return head + "Content-Type: multipart/mixed; boundary=\"b" + std::to_string(n) + "\"\r\n\r\n--b" +
             std::to_string(n) + "\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n" + jis + "--b" +
             std::to_string(n) +
             "\r\nContent-Type: application/pdf; name=\"=?ISO-2022-JP?B?GyRCOGVMUD1xGyhC?=.pdf\"\r\n"
             "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
             Base64(sjis + utf8) + "--b" + std::to_string(n) + "--\r\n";
    default:
      return head + "Content-Type: text/plain; charset=Shift_JIS\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + sjis;
  }
}

// One multipart message of about the given size: alternating text parts and base64 attachments.
std::string MakeLargeMimeMessage(std::size_t bytes) {
  std::string text = "Subject: large\r\nContent-Type: multipart/mixed; boundary=big\r\n\r\n";
  const std::string attachment = Base64(std::string(3000, 'x'));
  while (text.size() < bytes) {
    text += "--big\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n\x1B$B:rF|$N2q5D\x1B(B text\r\n";
    text += "--big\r\nContent-Type: application/octet-stream; name=a.bin\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    text += attachment;
  }
  return text + "--big--\r\n";
}

// Reads texts with the decoding reader (files: how it reads attached files; null: their names only) until at least
// a quarter second has passed; returns MB/s.
double DecodeRate(const std::vector<std::string>& texts, const AttachmentReading* files = nullptr) {
  std::size_t bytes = 0, textBytes = 0;
  const auto start = Clock::now();
  do {
    for (const std::string& text : texts) {
      textBytes += ReadMimeMessage(text, files).text.size();
      bytes += text.size();
    }
  } while (Seconds(start) < 0.25);
  if (textBytes == 0) std::printf("(no text)\n");
  return bytes / 1e6 / Seconds(start);
}

// Microseconds a message of the look for attached files that the source stamp makes (HasAttachedFiles).
double FileLookMicroseconds(const std::vector<std::string>& texts) {
  std::size_t looks = 0, found = 0;
  const auto start = Clock::now();
  do {
    for (const std::string& text : texts) found += HasAttachedFiles(text) ? 1 : 0;
    looks += texts.size();
  } while (Seconds(start) < 0.25);
  if (found != 0) std::printf("(%zu with files)\n", found);
  return Seconds(start) * 1e6 / static_cast<double>(looks);
}

// Parses texts until at least a quarter second has passed; returns MB/s.
double ParseRate(const std::vector<std::string>& texts) {
  std::size_t bytes = 0, fields = 0;
  const auto start = Clock::now();
  do {
    for (const std::string& text : texts) {
      const CMailMessage message(text.c_str());
      fields += message.Headers().size();
      bytes += text.size();
    }
  } while (Seconds(start) < 0.25);
  if (fields == 0) std::printf("(no fields)\n");
  return bytes / 1e6 / Seconds(start);
}

std::string TempIndex(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / (std::string("corvidex-bench-") + name);
  std::filesystem::remove_all(dir);
  return dir.string();
}
}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 3000;
  std::vector<std::string> corpus;
  std::vector<std::string> paths;
  std::size_t corpusBytes = 0;
  for (int i = 0; i < count; ++i) {
    corpus.push_back(MakeMessage(i));
    paths.push_back("Inbox\\" + std::to_string(i) + ".eml");
    corpusBytes += corpus.back().size();
  }
  std::printf("corpus: %d messages, %.1f MB\n", count, corpusBytes / 1e6);
  std::printf("parser, ordinary messages:        %8.1f MB/s\n", ParseRate(corpus));
  std::printf("parser, one 25 MB header block:   %8.1f MB/s\n", ParseRate({MakeLargeMessage(25'000'000)}));
  std::printf("parser, one 50 MB header block:   %8.1f MB/s\n", ParseRate({MakeLargeMessage(50'000'000)}));
  std::printf("parser, 50,000 header lines:      %8.1f MB/s\n", ParseRate({MakeManyHeaderLines(50'000)}));
  std::printf("parser, 100,000 header lines:     %8.1f MB/s\n", ParseRate({MakeManyHeaderLines(100'000)}));

  std::vector<std::string> mimeCorpus;
  std::size_t mimeBytes = 0;
  for (int i = 0; i < count; ++i) {
    mimeCorpus.push_back(MakeMimeMessage(i));
    mimeBytes += mimeCorpus.back().size();
  }
  std::printf("MIME corpus: %d messages, %.1f MB\n", count, mimeBytes / 1e6);
  std::printf("decoding reader, ordinary messages: %6.1f MB/s\n", DecodeRate(corpus));
  std::printf("parser, MIME messages:            %8.1f MB/s\n", ParseRate(mimeCorpus));
  std::printf("decoding reader, MIME messages:   %8.1f MB/s\n", DecodeRate(mimeCorpus));
  std::vector<std::string> withoutFiles;
  std::size_t withoutFilesBytes = 0;
  for (int i = 0; i < count; ++i) {
    if (i % 5 == 3) continue;  // the kind with a file
    withoutFiles.push_back(mimeCorpus[static_cast<std::size_t>(i)]);
    withoutFilesBytes += withoutFiles.back().size();
  }
  const double perMessage = static_cast<double>(withoutFilesBytes) / static_cast<double>(withoutFiles.size());
  const AttachmentReading reading;
  const double namesOnly = DecodeRate(withoutFiles), filesRead = DecodeRate(withoutFiles, &reading);
  std::printf("decoding reader, MIME messages without files: %6.1f MB/s, %6.1f us a message\n", namesOnly,
              perMessage / namesOnly);
  std::printf("  the same, files read (attachments=text):    %6.1f MB/s, %6.1f us a message\n", filesRead,
              perMessage / filesRead);
  std::printf("  the look for files of the source stamp:             %6.1f us a message\n",
              FileLookMicroseconds(withoutFiles));
  std::printf("decoding reader, one 25 MB multipart: %4.1f MB/s\n", DecodeRate({MakeLargeMimeMessage(25'000'000)}));
  std::printf("decoding reader, one 50 MB multipart: %4.1f MB/s\n", DecodeRate({MakeLargeMimeMessage(50'000'000)}));

  double putRate = 0;
  {
    CEstraierDb db(kBesideProgram);
    if (!db.IsLoaded()) {
      std::printf("no complete full-text library beside the program: no figures for the puts\n");
      return 0;
    }
    const std::string index = TempIndex("put");
    db.Open(index.c_str());
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) db.PutMessage(paths[i].c_str(), corpus[i].c_str());
    putRate = count / Seconds(start);
    db.Close();
    std::filesystem::remove_all(index);
  }
  double bareRate = 0;
  {
    // The same documents put by a plain loop over fields extracted beforehand.
    struct Prepared {
      std::string uri, size;
      CMailMessage message;
    };
    std::vector<Prepared> prepared;
    prepared.reserve(count);
    for (int i = 0; i < count; ++i) {
      prepared.push_back({"cvdx:" + paths[i], std::to_string(corpus[i].size()), CMailMessage(corpus[i].c_str())});
    }
    CEstraierApi api;
    api.LoadLibraries(kBesideProgram);
    api.Bind();
    const std::string index = TempIndex("bare");
    int ec = 0;
    ESTDB* db = api.est_db_open(index.c_str(), ESTDBWRITER | ESTDBCREAT | ESTDBLARGE, &ec);
    const auto start = Clock::now();
    for (const Prepared& p : prepared) {
      ESTDOC* doc = api.est_doc_new();
      api.est_doc_add_attr(doc, "@uri", p.uri.c_str());
      api.est_doc_add_attr(doc, "@type", "message/rfc822");
      api.est_doc_add_attr(doc, "@size", p.size.c_str());
      const auto& headers = p.message.Headers();
      for (const char* name : {"Date", "From", "To", "Subject", "Message-ID", "Content-Type", "X-Mailer"}) {
        const auto found = headers.find(name);
        if (found != headers.end()) api.est_doc_add_attr(doc, name, found->second.c_str());
      }
      api.est_doc_add_hidden_text(doc, headers.at("Subject").c_str());
      api.est_doc_add_text(doc, p.message.Body());
      api.est_db_put_doc(db, doc, ESTPDCLEAN);
      api.est_doc_delete(doc);
    }
    bareRate = count / Seconds(start);
    api.est_db_close(db, &ec);
    std::filesystem::remove_all(index);
  }
  std::printf("PutMessage:                       %8.0f documents/s\n", putRate);
  std::printf("bare library loop:                %8.0f documents/s\n", bareRate);
  std::printf("PutMessage / bare loop:           %8.2f\n", putRate / bareRate);
  return 0;
}
