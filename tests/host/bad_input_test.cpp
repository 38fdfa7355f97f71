#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/object_model.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

using ::testing::HasSubstr;

// Sets the uncompressed size of entry `name` in the central directory of the zip at `path`.
void ClaimSize(const std::string& path, const std::string& name, std::uint32_t size) {
  std::string bytes = ReadFile(path);
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
       at = bytes.find("PK\x01\x02", at + 4)) {
    const auto u16 = [&](std::size_t o) {
      return static_cast<unsigned char>(bytes[o]) | static_cast<unsigned char>(bytes[o + 1]) << 8;
    };
    if (bytes.compare(at + 46, u16(at + 28), name) != 0) continue;
    for (int i = 0; i < 4; ++i) bytes[at + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  WriteFile(path, bytes);
}

struct BadCase {
  std::string name;    // file name in the temporary folder
  std::string reason;  // what the message must say
  std::string part;    // the part the error names, if any
};

// Every kind of input that is not a workbook we can change is refused with a message naming
// the file (and the part, where one is at fault) and the reason; nothing is written.
TEST(HostBadInput, RefusedWithFileAndReason) {
  TempDir dir;
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  std::vector<BadCase> cases;
  cases.push_back({"missing.xlsx", "does not exist", ""});
  fs::create_directory(dir / "folder.xlsx");
  cases.push_back({"folder.xlsx", "folder", ""});
  WriteFile(dir / "empty.xlsx", "");
  cases.push_back({"empty.xlsx", "empty", ""});
  WriteFile(dir / "text.xlsx", "kind,value\n1,2\n");
  cases.push_back({"text.xlsx", "not a zip", ""});
  WriteZip(dir / "whole.xlsx", MinimalWorkbook(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
  const std::string whole = ReadFile(dir / "whole.xlsx");
  WriteFile(dir / "truncated.xlsx", whole.substr(0, whole.size() / 2));
  cases.push_back({"truncated.xlsx", "damaged or truncated", ""});
  std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  compound.resize(1024, '\0');
  std::string encrypted = compound;
  for (char c : std::string("EncryptionInfo")) encrypted += std::string{c, '\0'};
  WriteFile(dir / "encrypted.xlsx", encrypted);
  cases.push_back({"encrypted.xlsx", "password-protected", ""});
  fs::copy_file(Fixture("bad/legacy.xls"), dir / "legacy.xls");
  cases.push_back({"legacy.xls", "legacy binary workbook (.xls)", ""});
  fs::copy_file(Fixture("bad/workbook.ods"), dir / "workbook.ods");
  cases.push_back({"workbook.ods", "OpenDocument", ""});
  auto binary = MinimalWorkbook("");
  const std::string main =
      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
  binary[0].second.replace(binary[0].second.find(main), main.size(),
                           "application/vnd.ms-excel.sheet.binary.macroEnabled.main");
  WriteZip(dir / "binary.xlsb", binary);
  cases.push_back({"binary.xlsb", ".xlsb", ""});
  WriteZip(dir / "plain.zip", {{"readme.txt", "hello"}});
  cases.push_back({"plain.zip", "[Content_Types].xml", ""});
  WriteZip(dir / "bomb.xlsx", MinimalWorkbook(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
  ClaimSize(dir / "bomb.xlsx", "xl/worksheets/sheet1.xml", 0x80000000u);
  cases.push_back({"bomb.xlsx", "zip bomb", "/xl/worksheets/sheet1.xml"});
  auto laughs = MinimalWorkbook("");
  laughs[4].second = R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">)"
                     R"(<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">]>)"
                     "<worksheet xmlns=\"" +
                     ns +
                     "\"><sheetData><row r=\"1\"><c r=\"A1\" "
                     "t=\"inlineStr\"><is><t>&lol2;</t></is></c></row></sheetData></worksheet>";
  WriteZip(dir / "laughs.xlsx", laughs);
  cases.push_back({"laughs.xlsx", "DOCTYPE", "/xl/worksheets/sheet1.xml"});
  WriteZip(dir / "malformed.xlsx", MinimalWorkbook(R"(<row r="1"><c r="A1"><v>1</v></row>)"));
  cases.push_back({"malformed.xlsx", "malformed XML", "/xl/worksheets/sheet1.xml"});
  auto missing = MinimalWorkbook("");
  missing.pop_back();
  WriteZip(dir / "missing-part.xlsx", missing);
  cases.push_back({"missing-part.xlsx", "missing", "/xl/worksheets/sheet1.xml"});
  fs::copy_file(dir / "whole.xlsx", dir / "~$whole.xlsx");
  cases.push_back({"~$whole.xlsx", "lock file", ""});
  fs::copy_file(Fixture("odd/duplicate-sheet.xlsx"), dir / "duplicate-sheet.xlsx");
  cases.push_back({"duplicate-sheet.xlsx", "ambiguous", "/xl/worksheets/sheet1.xml"});

  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    const bool existed = fs::exists(path);
    const std::string before = existed && fs::is_regular_file(path) ? ReadFile(path) : "";
    auto app = CreateBuiltinApplication();
    try {
      app->Workbooks().Open(path);
      ADD_FAILURE() << "opened";
    } catch (const HostError& e) {
      EXPECT_THAT(e.what(), HasSubstr("\"" + path + "\""));
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
      EXPECT_EQ(e.file(), path);
      EXPECT_EQ(e.part(), c.part);
      if (c.name == "malformed.xlsx") {
        EXPECT_THAT(e.what(), HasSubstr("at byte"));
      }
    }
    EXPECT_EQ(app->Workbooks().count(), 0);
    if (existed && fs::is_regular_file(path)) {
      EXPECT_EQ(ReadFile(path), before);
    }
  }
  // Nothing but the inputs is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
            static_cast<long>(cases.size()));
}

}  // namespace
}  // namespace orv::host::testing
