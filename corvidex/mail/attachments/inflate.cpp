#include "mail/attachments/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <new>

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

// The first buffer holds what the archive says the entry expands to (one byte more, so that an entry of that size
// ends without another round), up to kLargestFirstBuffer: a size that lies costs no more than this before the output
// shows it. Once the output has filled that, the next buffer holds the declared size, so that a large entry is not
// copied through buffers of half its size (which would cost half as much again at the peak); beyond, buffers
// double, so that filling them costs time linear in the output.
constexpr std::size_t kSmallestBuffer = 4096;
constexpr std::size_t kLargestFirstBuffer = 4u << 20;

}  // namespace

ReadResult<std::string> InflateRaw(std::string_view compressed, std::size_t maxOutput, std::size_t sizeHint,
                                   std::size_t& produced) {
  produced = 0;
  // zlib counts its input in 32 bits; archives are far smaller under the readers' limits.
  if (compressed.size() > 0xFFFFFFFFu) return LimitReached("compressed data larger than 4 GiB");
  CInflateStream stream;
  if (!stream.started()) return LimitReached("zlib could not start (out of memory)");
  z_stream& z = stream.get();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());

  // A buffer that cannot grow ends this entry, as a limit would, and leaves produced telling what it cost.
  try {
    std::string out;
    std::size_t capacity = std::max(kSmallestBuffer, std::min(sizeHint, kLargestFirstBuffer) + 1);
    for (;;) {
      // One byte of room beyond the limit tells data that reaches it from data that passes it.
      capacity = std::min(capacity, maxOutput + 1);
      out.resize(capacity);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      z.avail_out = static_cast<uInt>(capacity - produced);
      const int rc = inflate(&z, Z_NO_FLUSH);
      produced = capacity - z.avail_out;
      if (produced > maxOutput) return LimitReached("expands to more than " + std::to_string(maxOutput) + " bytes");
      switch (rc) {
        case Z_STREAM_END:
          out.resize(produced);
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
      if (z.avail_out == 0) capacity = std::max(capacity * 2, sizeHint + 1);
    }
  } catch (const std::bad_alloc&) {
    return LimitReached("too large to read (out of memory)");
  }
}
