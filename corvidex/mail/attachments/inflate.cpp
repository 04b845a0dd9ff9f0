#include "mail/attachments/inflate.h"

#include <zlib.h>

#include <algorithm>

namespace {

// A raw-deflate zlib stream, ended however the reading ends.
class CInflateStream {
 public:
  CInflateStream() { m_started = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
  ~CInflateStream() {
    if (m_started) inflateEnd(&m_stream);
  }
  CInflateStream(const CInflateStream&) = delete;
  CInflateStream& operator=(const CInflateStream&) = delete;

  bool started() const { return m_started; }
  z_stream& get() { return m_stream; }

 private:
  z_stream m_stream{};
  bool m_started = false;
};

constexpr std::size_t kChunk = 256 * 1024;

}  // namespace

ReadResult<std::string> InflateRaw(std::string_view compressed, std::size_t maxOutput, std::size_t sizeHint) {
  // zlib counts its input in 32 bits; archives are far smaller under the readers' limits.
  if (compressed.size() > 0xFFFFFFFFu) return LimitReached("compressed data larger than 4 GiB");
  CInflateStream stream;
  if (!stream.started()) return LimitReached("zlib could not start (out of memory)");
  z_stream& z = stream.get();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());

  std::string out;
  out.reserve(std::min(sizeHint, maxOutput));
  for (;;) {
    // One byte of room beyond the limit tells data that reaches it from data that passes it.
    const std::size_t before = out.size();
    const std::size_t chunk = std::min(kChunk, maxOutput + 1 - before);
    out.resize(before + chunk);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    z.avail_out = static_cast<uInt>(chunk);
    const int rc = inflate(&z, Z_NO_FLUSH);
    out.resize(before + chunk - z.avail_out);
    if (out.size() > maxOutput) return LimitReached("expands to more than " + std::to_string(maxOutput) + " bytes");
    switch (rc) {
      case Z_STREAM_END:
        return out;
      case Z_OK:
        break;  // progress was made; each call consumes input or fills output, so the loop ends
      case Z_BUF_ERROR:
        if (z.avail_out != 0) return Malformed("deflate data cut short");
        break;
      case Z_MEM_ERROR:
        return LimitReached("zlib ran out of memory");
      default:
        return Malformed(std::string("corrupt deflate data") + (z.msg ? std::string(": ") + z.msg : std::string()));
    }
  }
}
