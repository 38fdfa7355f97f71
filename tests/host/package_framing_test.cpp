#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "common/run_command.h"
#include "host/object_model.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

// Saved packages are framed as the application frames its own: every entry whose sizes fit in
// 32 bits has plain headers (version 2.0, no ZIP64 field), and its local header and its central
// directory record tell the same. ZIP64 fields appear only for an entry or a package beyond the
// 32-bit limits. The headers are read here from their fixed layout, not through a zip library,
// which would smooth the differences over.

// One entry's header, local or central, with the sizes of its ZIP64 field when it has one.
struct Header {
  std::uint16_t version = 0;  // needed to extract
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t stamp = 0;  // DOS time and date
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t size = 0;
  std::string name;
  bool zip64 = false;  // holds a ZIP64 extended information field (0x0001)
  bool operator==(const Header&) const = default;
};

void PrintTo(const Header& h, std::ostream* os) {
  *os << "version " << h.version << ", flags " << h.flags << ", method " << h.method << ", crc "
      << h.crc << ", " << h.compressed << " bytes from " << h.size
      << (h.zip64 ? ", ZIP64 field" : "");
}

struct Framing {
  std::vector<Header> central;
  std::vector<Header> local;   // in the order of the central directory
  std::uint64_t endCount = 0;  // the entries the end of central directory record counts
  bool zip64End = false;       // a ZIP64 end record with its locator precedes that record
  std::uint64_t zip64Count = 0;
};

std::uint64_t Le(const std::string& bytes, std::size_t at, int n) {
  std::uint64_t value = 0;
  for (int i = n - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// The header at `at`: a central record has the fields of a local header two bytes further on
// (after "version made by"). Returns its end; `offset` gets a central record's local offset.
std::size_t ReadHeader(const std::string& bytes, std::size_t at, bool central, Header& h,
                       std::uint64_t& offset) {
  const std::size_t f = at + (central ? 2 : 0);
  h.version = static_cast<std::uint16_t>(Le(bytes, f + 4, 2));
  h.flags = static_cast<std::uint16_t>(Le(bytes, f + 6, 2));
  h.method = static_cast<std::uint16_t>(Le(bytes, f + 8, 2));
  h.stamp = static_cast<std::uint32_t>(Le(bytes, f + 10, 4));
  h.crc = static_cast<std::uint32_t>(Le(bytes, f + 14, 4));
  h.compressed = Le(bytes, f + 18, 4);
  h.size = Le(bytes, f + 22, 4);
  const std::size_t nameLength = Le(bytes, f + 26, 2);
  const std::size_t extraLength = Le(bytes, f + 28, 2);
  const std::size_t commentLength = central ? Le(bytes, at + 32, 2) : 0;
  if (central) offset = Le(bytes, at + 42, 4);
  const std::size_t name = at + (central ? 46 : 30);
  h.name = bytes.substr(name, nameLength);
  // The ZIP64 field holds, in this order, each of these whose 32-bit field is all ones.
  for (std::size_t e = name + nameLength; e + 4 <= name + nameLength + extraLength;) {
    const std::size_t id = Le(bytes, e, 2), length = Le(bytes, e + 2, 2);
    if (id == 1) {
      h.zip64 = true;
      std::size_t v = e + 4;
      for (std::uint64_t* field : {&h.size, &h.compressed, central ? &offset : nullptr}) {
        if (field != nullptr && *field == 0xFFFFFFFF && v + 8 <= e + 4 + length) {
          *field = Le(bytes, v, 8);
          v += 8;
        }
      }
    }
    e += 4 + length;
  }
  return name + nameLength + extraLength + commentLength;
}

Framing ReadFraming(const std::string& bytes) {
  Framing framing;
  std::size_t end = bytes.rfind(std::string("PK\5\6", 4));
  if (end == std::string::npos || end + 22 > bytes.size()) {
    ADD_FAILURE() << "no end of central directory record";
    return framing;
  }
  framing.endCount = Le(bytes, end + 10, 2);
  std::uint64_t count = framing.endCount;
  std::uint64_t directory = Le(bytes, end + 16, 4);
  if (end >= 20 && Le(bytes, end - 20, 4) == 0x07064b50) {
    const std::size_t record = Le(bytes, end - 20 + 8, 8);
    EXPECT_EQ(Le(bytes, record, 4), 0x06064b50u) << "the ZIP64 locator points past its record";
    framing.zip64End = true;
    framing.zip64Count = count = Le(bytes, record + 32, 8);
    directory = Le(bytes, record + 48, 8);
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    if (Le(bytes, directory, 4) != 0x02014b50) {
      ADD_FAILURE() << "central record " << i << " is missing";
      break;
    }
    Header central, local;
    std::uint64_t offset = 0, unused = 0;
    directory = ReadHeader(bytes, directory, true, central, offset);
    EXPECT_EQ(Le(bytes, offset, 4), 0x04034b50u) << central.name;
    ReadHeader(bytes, offset, false, local, unused);
    framing.central.push_back(central);
    framing.local.push_back(local);
  }
  return framing;
}

// Local and central headers agree; an entry whose sizes fit in 32 bits has plain headers.
void ExpectAgreeingHeaders(const Framing& framing) {
  ASSERT_EQ(framing.local.size(), framing.central.size());
  for (std::size_t i = 0; i < framing.central.size(); ++i) {
    const Header& central = framing.central[i];
    SCOPED_TRACE(central.name);
    EXPECT_EQ(framing.local[i], central) << "the local header tells otherwise";
    EXPECT_EQ(central.flags & 8, 0) << "a data descriptor follows the data";
    if (central.size < 0xFFFFFFFF && central.compressed < 0xFFFFFFFF) {
      EXPECT_FALSE(central.zip64);
      EXPECT_EQ(central.version, central.method == 8 ? 20 : 10);
    }
  }
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Python's zipfile and Info-ZIP's unzip read and check every entry of the package at `path`.
void ExpectReadableByOtherTools(const std::string& path) {
  const std::string testzip =
      "import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)";
  const auto python =
      ::orv::testing::RunCommand("/usr/bin/python3 -c '" + testzip + "' " + Quoted(path) + " 2>&1");
  EXPECT_EQ(python.exit, 0) << "Python's zipfile: " << python.out;
  const auto unzip = ::orv::testing::RunCommand("unzip -tq " + Quoted(path) + " 2>&1");
  EXPECT_EQ(unzip.exit, 0) << "unzip -tq: " << unzip.out;
}

// Workbooks of both producers and packages framed oddly (data descriptors, a repeated entry),
// converted by orvandel-cli: the rewritten worksheets and styles and the entries copied as they
// were all get plain, agreeing headers.
TEST(PackageFraming, ConvertedWorkbooksHavePlainHeaders) {
  TempDir dir;
  for (const char* folder : {"config", "data", "run"}) fs::create_directories(dir.path() / folder);
  std::vector<std::string> books;
  for (const char* folder : {"regular", "realworld"}) {
    for (const auto& file : fs::directory_iterator(Fixture(folder))) {
      const std::string name = file.path().filename().string();
      // Protected sheets refuse the conversion.
      if (file.path().extension().string().rfind(".xl", 0) == 0 &&
          name.find("protected") == std::string::npos) {
        books.push_back(CopyFixture(dir, std::string(folder) + "/" + name));
      }
    }
  }
  for (const char* odd : {"odd/data-descriptors.xlsx", "odd/duplicate-entry.xlsx",
                          "odd/signed.xlsx", "odd/strict.xlsx"}) {
    books.push_back(CopyFixture(dir, odd));
  }
  std::string command = "XDG_CONFIG_HOME=" + Quoted(dir / "config") +
                        " XDG_DATA_HOME=" + Quoted(dir / "data") +
                        " XDG_RUNTIME_DIR=" + Quoted(dir / "run") + " " + Quoted(ORV_CLI_PATH) +
                        " convert --format yyyy-mm-dd --no-skip-first-row --jobs 1";
  for (const std::string& book : books) command += " " + Quoted(book);
  const auto run = ::orv::testing::RunCommand(command + " 2>&1");
  ASSERT_EQ(run.exit, 0) << run.out;
  ASSERT_EQ(run.lines.size(), books.size()) << run.out;
  for (std::size_t i = 0; i < books.size(); ++i) {
    SCOPED_TRACE(books[i]);
    // "FILE<TAB>ok<TAB>N": N date cells changed, so the file was saved.
    EXPECT_EQ(run.lines[i].rfind(books[i] + "\tok\t", 0), 0u) << run.lines[i];
    EXPECT_NE(run.lines[i].substr(run.lines[i].rfind('\t')), "\t0");
    const Framing framing = ReadFraming(ReadFile(books[i]));
    EXPECT_FALSE(framing.zip64End);
    EXPECT_EQ(framing.endCount, framing.central.size());
    ExpectAgreeingHeaders(framing);
    ExpectReadableByOtherTools(books[i]);
  }
}

// `size` zero bytes as a raw deflate stream, and their CRC-32, without deflating gigabytes: one
// mebibyte deflated with a full flush (which leaves nothing for the next piece to refer to) and
// repeated, then the rest and the end.
struct Zeros {
  std::string stream;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

Zeros ZeroStream(std::uint64_t size) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  const std::string zeros(kPiece, '\0');
  const auto* in = reinterpret_cast<const Bytef*>(zeros.data());
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  const auto deflated = [&](std::size_t n, int flush) {
    std::string out(deflateBound(&s, n) + 64, '\0');
    s.next_in = const_cast<Bytef*>(in);
    s.avail_in = static_cast<uInt>(n);
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_NE(deflate(&s, flush), Z_STREAM_ERROR);
    out.resize(out.size() - s.avail_out);
    return out;
  };
  const std::string piece = deflated(kPiece, Z_FULL_FLUSH);
  const uLong pieceCrc = crc32_z(0, in, kPiece);
  Zeros result;
  result.size = size;
  uLong crc = 0;
  for (std::uint64_t i = 0; i < size / kPiece; ++i) {
    result.stream += piece;
    crc = crc32_combine(crc, pieceCrc, kPiece);
  }
  const std::size_t rest = size % kPiece;
  result.stream += deflated(rest, Z_FINISH);
  result.crc = static_cast<std::uint32_t>(crc32_combine(crc, crc32_z(0, in, rest), rest));
  deflateEnd(&s);
  return result;
}

// A libzip source handing over `zeros` already deflated, with its sizes and CRC, so libzip
// copies the stream into the package.
zip_int64_t ZerosSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& [zeros, at] = *static_cast<std::pair<const Zeros*, std::size_t>*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const std::size_t n = std::min<std::size_t>(length, zeros->stream.size() - at);
      zeros->stream.copy(static_cast<char*>(data), n, at);
      at += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = zeros->size;
      st->comp_size = zeros->stream.size();
      st->crc = zeros->crc;
      st->comp_method = ZIP_CM_DEFLATE;
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_FREE, -1);
    default:
      return 0;
  }
}

// A minimal workbook whose column A holds date serials; `extra` adds entries before closing.
template <typename Extra>
void WriteWorkbook(const std::string& path, Extra extra) {
  std::string rows;
  for (int r = 1; r <= 50; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(45000 + r) + "</v></c></row>";
  }
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  const auto parts = MinimalWorkbook(rows);
  for (const auto& [name, bytes] : parts)
    zip_file_add(z, name.c_str(), zip_source_buffer(z, bytes.data(), bytes.size(), 0), 0);
  extra(z);
  ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

// Gives every other cell of column A a date format and saves.
void ConvertAndSave(const std::string& path) {
  auto app = CreateBuiltinApplication();
  Workbook& book = app->Workbooks().Open(path);
  for (int r = 1; r <= 50; r += 2) book.Worksheets()[0]->Cells(r, 1).NumberFormat("yyyy-mm-dd");
  book.Save();
}

// More than 65,535 entries: the end of central directory record cannot count them, so a ZIP64
// end record does; each entry keeps plain headers.
TEST(PackageFraming, ManyEntriesGetTheZip64EndRecordOnly) {
  TempDir dir;
  const std::string path = dir / "many.xlsx";
  constexpr int kExtra = 65536;
  WriteWorkbook(path, [](zip_t* z) {
    for (int i = 0; i < kExtra; ++i) {
      const std::string name = "extra/" + std::to_string(i) + ".txt";
      const zip_int64_t index = zip_file_add(z, name.c_str(), zip_source_buffer(z, "x", 1, 0), 0);
      zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
  });
  ConvertAndSave(path);
  const Framing framing = ReadFraming(ReadFile(path));
  // The workbook's five parts and the styles part the save adds.
  EXPECT_EQ(framing.central.size(), kExtra + 6u);
  EXPECT_TRUE(framing.zip64End);
  EXPECT_EQ(framing.zip64Count, kExtra + 6u);
  EXPECT_EQ(framing.endCount, 0xFFFFu);
  ExpectAgreeingHeaders(framing);
  ExpectReadableByOtherTools(path);
}

// An entry of more than 4 GiB (copied as it was) gets ZIP64 fields in both its headers; one a
// little under 4 GiB, which a deflater's worst case would exceed, and the rewritten worksheet
// keep plain headers.
TEST(PackageFraming, OnlyEntriesBeyond4GiBGetZip64Fields) {
  TempDir dir;
  const std::string path = dir / "large.xlsx";
  const Zeros under = ZeroStream(4'294'000'000);
  const Zeros over = ZeroStream(std::uint64_t{5} << 30);
  std::pair<const Zeros*, std::size_t> underState{&under, 0}, overState{&over, 0};
  WriteWorkbook(path, [&](zip_t* z) {
    zip_file_add(z, "xl/media/under.bin", zip_source_function(z, &ZerosSource, &underState), 0);
    zip_file_add(z, "xl/media/over.bin", zip_source_function(z, &ZerosSource, &overState), 0);
  });
  ConvertAndSave(path);
  ASSERT_NE(EntryText(path, "xl/styles.xml"), "");
  const Framing framing = ReadFraming(ReadFile(path));
  ExpectAgreeingHeaders(framing);
  for (const Header& central : framing.central) {
    if (central.name == "xl/media/over.bin") {
      EXPECT_TRUE(central.zip64);
      EXPECT_EQ(central.version, 45);
      EXPECT_EQ(central.size, over.size);
      EXPECT_EQ(central.crc, over.crc);
    } else {
      EXPECT_FALSE(central.zip64) << central.name;
    }
  }
  // Python reads both headers of every entry and the start of its data (all of it would be
  // 9 GiB of zeros).
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist():\n"
      "    z.open(i).read(1 << 16)\n"
      "print(z.getinfo(\"xl/media/over.bin\").file_size)";
  const auto python =
      ::orv::testing::RunCommand("/usr/bin/python3 -c '" + script + "' " + Quoted(path) + " 2>&1");
  EXPECT_EQ(python.exit, 0) << python.out;
  EXPECT_EQ(python.out, std::to_string(over.size) + "\n");
}

}  // namespace
}  // namespace orv::host::testing
