// What the tests of attached files build mail from: the real documents of tests/attachments/, and base64 as mail
// programs write it.
#pragma once

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace attachment_fixtures {

// The bytes of a document in tests/attachments/.
inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(MAILINDEX_SOURCE_DIR) + "/tests/attachments/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Base64 in lines of 76 characters, each ended by CRLF.
inline std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned group = 0;
    for (std::size_t j = 0; j < 3; ++j) group = group << 8 | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0);
    for (std::size_t j = 0; j < 4; ++j) encoded.push_back(j <= n ? kAlphabet[(group >> (18 - 6 * j)) & 63] : '=');
    if ((i / 3 + 1) % 19 == 0) encoded += "\r\n";
  }
  return encoded + "\r\n";
}

}  // namespace attachment_fixtures
