#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "host/object_model.h"
#include "host/parallel_deflate.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

// Inflates one raw deflate stream; fails the test when it is not exactly one complete stream.
std::string Inflate(const std::string& packed) {
  z_stream s{};
  EXPECT_EQ(inflateInit2(&s, -15), Z_OK);
  std::string out;
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  s.avail_in = static_cast<uInt>(packed.size());
  int result = Z_OK;
  char buffer[1 << 16];
  while (result == Z_OK) {
    s.next_out = reinterpret_cast<Bytef*>(buffer);
    s.avail_out = sizeof buffer;
    result = inflate(&s, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - s.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END);
  EXPECT_EQ(s.avail_in, 0u) << "bytes after the end of the stream";
  inflateEnd(&s);
  return out;
}

// Text that repeats at distances beyond one block, so that primed blocks find their matches.
std::string SampleText(std::size_t size) {
  std::string text;
  for (unsigned i = 0; text.size() < size; ++i) {
    text += "<row r=\"" + std::to_string(i) + "\"><c s=\"" + std::to_string(i % 7) + "\"><v>" +
            std::to_string(i * 2654435761u % 100000) + "</v></c></row>";
  }
  text.resize(size);
  return text;
}

struct Deflated {
  std::string bytes;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

Deflated Deflate(const std::string& text, unsigned threads, std::size_t stretch) {
  std::size_t at = 0;
  ParallelDeflate deflate(
      [&](std::string& out) {
        if (at == text.size()) return false;
        const std::size_t n = std::min(stretch, text.size() - at);
        out.append(text, at, n);
        at += n;
        return true;
      },
      threads);
  Deflated result;
  for (std::string_view piece; !(piece = deflate.Next()).empty();) result.bytes.append(piece);
  result.crc = deflate.crc();
  result.size = deflate.size();
  return result;
}

// One stream whatever the threads and however the producer hands out the text: empty, shorter
// than a block, exactly one block, several blocks with a short last one.
TEST(ParallelDeflate, OneStreamTheSameWhateverTheThreads) {
  constexpr std::size_t kBlock = ParallelDeflate::kBlockSize;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1000}, kBlock, 3 * kBlock + 17}) {
    const std::string text = SampleText(size);
    const Deflated one = Deflate(text, 1, 64 << 10);
    EXPECT_EQ(Inflate(one.bytes), text) << size;
    EXPECT_EQ(one.size, size);
    EXPECT_EQ(one.crc, crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
    for (const unsigned threads : {2u, 3u, 8u}) {
      for (const std::size_t stretch : {std::size_t{777}, kBlock + 5}) {
        const Deflated many = Deflate(text, threads, stretch);
        EXPECT_EQ(many.bytes, one.bytes) << size << " bytes, " << threads << " threads";
        EXPECT_EQ(many.crc, one.crc);
      }
    }
  }
}

// Priming each block with the text before it keeps the ratio of one sequential stream. The
// blocks search less deeply than level 6 does (a few per cent larger on this text); a coder
// of level 1, or blocks that start without the text before them, lose far more.
TEST(ParallelDeflate, BlocksCompressAsWellAsOneStream) {
  const std::string text = SampleText(4 * ParallelDeflate::kBlockSize);
  uLongf bound = compressBound(static_cast<uLong>(text.size()));
  std::string whole(bound, '\0');
  ASSERT_EQ(
      compress2(reinterpret_cast<Bytef*>(whole.data()), &bound,
                reinterpret_cast<const Bytef*>(text.data()), text.size(), ParallelDeflate::kLevel),
      Z_OK);
  const Deflated blocks = Deflate(text, 2, 1 << 20);
  EXPECT_LT(blocks.bytes.size(), bound + bound / 20);
}

// A producer that fails stops the stream with its own error.
TEST(ParallelDeflate, AProducersErrorLeavesNext) {
  int calls = 0;
  ParallelDeflate deflate(
      [&](std::string& out) {
        if (++calls == 3) throw HostError("the part changed");
        out.append(ParallelDeflate::kBlockSize / 2 + 1, 'x');
        return true;
      },
      2);
  EXPECT_THROW(
      {
        while (!deflate.Next().empty()) {
        }
      },
      HostError);
}

// Saving the same change with one thread or several writes the same file, byte for byte.
TEST(ParallelSave, TheSameBytesWhateverTheThreads) {
  std::string rows;
  for (int r = 1; r <= 60000; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(40000 + r % 3000) + "</v></c><c r=\"B" + std::to_string(r) + "\"><v>" +
            std::to_string(r * 7) + "</v></c></row>";
  }
  TempDir dir;
  const std::string source = dir / "source.xlsx";
  WriteZip(source, MinimalWorkbook(rows));
  std::vector<std::string> saved;
  for (const unsigned threads : {1u, 2u, 5u}) {
    const std::string path = dir / ("t" + std::to_string(threads) + ".xlsx");
    WriteFile(path, ReadFile(source));
    HostOptions options;
    options.saveThreads = threads;
    options.saveTime = 1700000000;
    auto app = CreateBuiltinApplication(options);
    Worksheet& sheet = *app->Workbooks().Open(path).Worksheets()[0];
    for (int r = 1; r <= 60000; r += 3) sheet.Cells(r, 1).NumberFormat("dd-mm-yyyy");
    app->Workbooks()(1).Save();
    saved.push_back(ReadFile(path));
  }
  EXPECT_GT(EntryText(dir / "t1.xlsx", "xl/worksheets/sheet1.xml").size(),
            2 * ParallelDeflate::kBlockSize);
  EXPECT_EQ(saved[1], saved[0]);
  EXPECT_EQ(saved[2], saved[0]);
}

}  // namespace
}  // namespace orv::host::testing
