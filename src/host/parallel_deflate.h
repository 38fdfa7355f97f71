#pragma once

// One raw deflate stream compressed on several threads, the way parallel gzip tools do it: the
// text is cut into blocks of a fixed size, each block is deflated on its own, primed with the
// 32 KiB before it as a dictionary so that matches reach back across the cut, and ends with a
// sync flush (an empty stored block) so that it ends on a byte; the blocks joined in order,
// then an empty final block, are one valid stream. The cuts depend only on the text, so the
// stream is the same bytes whatever the number of threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orv::host {

class ParallelDeflate {
 public:
  // Bytes of text deflated as one block.
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
  // The zlib level: the size the producers of workbooks reach (zlib's default).
  static constexpr int kLevel = 6;

  // Appends the next stretch of text to `out`; false (nothing appended) once the text is
  // complete. Called on the thread that calls Next; what it throws leaves Next.
  using Producer = std::function<bool(std::string& out)>;

  // `threads` compressing threads; 0 takes the machine's cores, 1 compresses on the caller's
  // thread.
  ParallelDeflate(Producer producer, unsigned threads);
  ~ParallelDeflate();
  ParallelDeflate(const ParallelDeflate&) = delete;
  ParallelDeflate& operator=(const ParallelDeflate&) = delete;

  // The next stretch of the compressed stream, in order; empty once the stream is complete.
  // Valid until the next call. Throws what the producer throws, HostError when zlib fails.
  std::string_view Next();

  // After the stream is complete: the CRC-32 and the size of the text.
  std::uint32_t crc() const;
  std::uint64_t size() const;

  // The number of threads `threads` stands for.
  static unsigned ThreadsFor(unsigned threads);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orv::host
