// The original described against the written file, and the record a run keeps for each file.

#include "journal/delta.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "journal/record.h"
#include "journal/sha256.h"

namespace orv::journal {
namespace {

std::string Noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xff);
  return s;
}

std::string RebuiltOrEmpty(const Delta& d, const std::string& written) {
  std::string original;
  return Rebuild(d.segments, d.kept, written, original) ? original : std::string("<refused>");
}

TEST(Delta, KeepsOnlyWhatTheWrittenFileLacks) {
  // A package whose middle entry was rewritten and whose untouched entries moved.
  const std::string a = Noise(50000, 1), b = Noise(3000, 2), c = Noise(40000, 3);
  const std::string original = "HEAD" + a + "OLD" + b + c + "TAIL";
  const std::string written = "NEWHEAD!" + a + Noise(9000, 4) + c + "CENTRAL" + b;
  const Delta d = Describe(original, written);
  EXPECT_EQ(RebuiltOrEmpty(d, written), original);
  EXPECT_LT(d.kept.size(), 200u) << "the shared stretches are referred to, not kept";
}

TEST(Delta, NothingSharedKeepsTheWholeOriginalAndEdgesHold) {
  for (const auto& [original, written] : std::vector<std::pair<std::string, std::string>>{
           {Noise(10000, 5), Noise(10000, 6)},
           {"", Noise(500, 7)},
           {Noise(30, 8), ""},
           {std::string(5000, '\0'), std::string(7000, '\0')},  // equal hashes everywhere
           {Noise(4096, 9), Noise(4096, 9)},
       }) {
    const Delta d = Describe(original, written);
    EXPECT_EQ(RebuiltOrEmpty(d, written), original);
    if (original != written && original.size() > 1000 && original[0] != '\0') {
      EXPECT_EQ(d.kept, original);
    }
  }
}

TEST(Delta, RebuildRefusesSegmentsOutsideTheirBytes) {
  std::string out;
  EXPECT_FALSE(Rebuild({{false, 10, 5}}, "", "short", out));
  EXPECT_FALSE(Rebuild({{true, 0, 2}}, "k", "", out));
  EXPECT_FALSE(Rebuild({{false, 1, UINT64_MAX}}, "", "abc", out)) << "no overflow past the end";
  EXPECT_TRUE(Rebuild({{true, 0, 1}, {false, 1, 2}}, "k", "abc", out));
  EXPECT_EQ(out, "kbc");
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Sha256Stream stream;
  stream.Add("a");
  stream.Add("bc");
  EXPECT_EQ(stream.Finish(), Sha256("abc"));
}

FileRecord SampleRecord() {
  FileRecord r;
  r.path = "/books/odd\tname\nwith \\ line.xlsx";
  r.size = 12;
  r.mtimeSeconds = 1700000000;
  r.mtimeNanoseconds = 5;
  r.originalSha256 = Sha256("original");
  r.writtenSize = 3;
  r.writtenSha256 = Sha256("new");
  r.segments = {{true, 0, 4}, {false, 1, 2}};
  r.keptBytes = 4;
  return r;
}

TEST(Record, ReadsBackWhatWasWrittenAndStopsAtACutRecord) {
  const FileRecord r = SampleRecord();
  const std::string one = RecordText(r) + "KEPT";
  const std::string file = one + one;
  std::size_t offset = 0, keptAt = 0;
  for (int i = 0; i < 2; ++i) {
    const auto back = ReadRecord(file, offset, keptAt);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->path, r.path);
    EXPECT_EQ(back->mtimeNanoseconds, 5);
    EXPECT_EQ(back->segments.size(), 2u);
    EXPECT_FALSE(back->segments[1].kept);
    EXPECT_EQ(file.substr(keptAt, back->keptBytes), "KEPT");
  }
  EXPECT_FALSE(ReadRecord(file, offset, keptAt).has_value()) << "the end";
  // A record whose writing was cut short, anywhere, is not read.
  for (std::size_t cut = 0; cut < one.size(); ++cut) {
    std::size_t at = 0;
    EXPECT_FALSE(ReadRecord(std::string_view(one).substr(0, cut), at, keptAt).has_value())
        << "cut at " << cut;
  }
}

}  // namespace
}  // namespace orv::journal
