// Choosing the host by a file's content (no office needed): which workbooks go to LibreOffice,
// and the ones refused before anything is touched.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/libreoffice/foreign_format.h"
#include "host/libreoffice/routing_application.h"
#include "host/package_error.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

TEST(HostChoice, ProducersFilesByContent) {
  const std::vector<std::pair<std::string, ForeignFormat>> cases = {
      {"legacy/lo-formats.xls", ForeignFormat::Biff},
      {"legacy/lo-1904.xls", ForeignFormat::Biff},
      {"legacy/lo-chart.xls", ForeignFormat::Biff},
      {"legacy/lo-encrypted.xls", ForeignFormat::EncryptedBiff},
      {"legacy/lo-formats.ods", ForeignFormat::OpenDocument},
      {"legacy/lo-protected.ods", ForeignFormat::OpenDocument},
      {"legacy/binary.xlsb", ForeignFormat::Xlsb},
      {"bad/legacy.xls", ForeignFormat::Biff},
      {"bad/workbook.ods", ForeignFormat::OpenDocument},
      // Office Open XML and whatever the built-in host reports on its own.
      {"regular/lo-formats.xlsx", ForeignFormat::None},
      {"regular/opx-formats.xlsx", ForeignFormat::None},
      {"regular/lo-macro.xlsm", ForeignFormat::None},
      {"bad/encrypted.xlsx", ForeignFormat::None},
      {"bad/not-a-zip.xlsx", ForeignFormat::None},
      {"bad/truncated.xlsx", ForeignFormat::None},
      {"bad/empty.xlsx", ForeignFormat::None},
      {"bad/no-such-file.xls", ForeignFormat::None},
  };
  for (const auto& [fixture, expected] : cases) {
    EXPECT_EQ(DetectForeignFormat(Fixture(fixture)), expected) << fixture;
  }
}

TEST(HostChoice, NameCountsForNothing) {
  TempDir dir;
  fs::copy_file(Fixture("legacy/lo-formats.xls"), dir / "looks-new.xlsx");
  fs::copy_file(Fixture("regular/lo-formats.xlsx"), dir / "looks-old.xls");
  fs::copy_file(Fixture("legacy/lo-sheets.ods"), dir / "no-extension");
  EXPECT_EQ(DetectForeignFormat(dir / "looks-new.xlsx"), ForeignFormat::Biff);
  EXPECT_EQ(DetectForeignFormat(dir / "looks-old.xls"), ForeignFormat::None);
  EXPECT_EQ(DetectForeignFormat(dir / "no-extension"), ForeignFormat::OpenDocument);
}

TEST(HostChoice, FlatOpenDocumentAndOtherXml) {
  TempDir dir;
  WriteFile(dir / "flat.fods",
            R"(<?xml version="1.0" encoding="UTF-8"?>)"
            "\n<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "office:version=\"1.3\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"></office:document>");
  WriteFile(dir / "text.fodt",
            R"(<?xml version="1.0" encoding="UTF-8"?>)"
            "\n<office:document office:mimetype=\"application/vnd.oasis.opendocument.text\"/>");
  WriteZip(dir / "text.odt", {{"mimetype", "application/vnd.oasis.opendocument.text"}});
  WriteZip(dir / "template.ots",
           {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet-template"}});
  EXPECT_EQ(DetectForeignFormat(dir / "flat.fods"), ForeignFormat::OpenDocument);
  EXPECT_EQ(DetectForeignFormat(dir / "text.fodt"), ForeignFormat::None);
  EXPECT_EQ(DetectForeignFormat(dir / "text.odt"), ForeignFormat::None);
  EXPECT_EQ(DetectForeignFormat(dir / "template.ots"), ForeignFormat::OpenDocument);
}

// Cut-off and scribbled compound documents: read without a crash or a hang, and never taken
// for an encrypted workbook when the records cannot be reached.
TEST(HostChoice, DamagedCompoundDocuments) {
  TempDir dir;
  for (const char* fixture : {"legacy/lo-formats.xls", "legacy/lo-encrypted.xls"}) {
    const std::string bytes = ReadFile(Fixture(fixture));
    for (std::size_t size = 0; size < bytes.size(); size += 97) {
      WriteFile(dir / "cut.xls", bytes.substr(0, size));
      const ForeignFormat found = DetectForeignFormat(dir / "cut.xls");
      EXPECT_NE(found, ForeignFormat::Xlsb) << fixture << " cut at " << size;
      EXPECT_NE(found, ForeignFormat::OpenDocument) << fixture << " cut at " << size;
    }
    // Directory and allocation table pointers filled with 0xFF: out of every range.
    std::string scribbled = bytes;
    for (std::size_t at = 44; at < 512; ++at) scribbled[at] = '\xFF';
    WriteFile(dir / "scribbled.xls", scribbled);
    EXPECT_NE(DetectForeignFormat(dir / "scribbled.xls"), ForeignFormat::EncryptedBiff) << fixture;
  }
}

struct Refusal {
  std::string fixture;
  std::string reason;
};

// Refused at Open, before any office is started: the message names the file and the reason,
// and the file keeps every byte and its time stamp.
TEST(HostChoice, RefusedWorkbooksStayAsTheyAre) {
  const std::vector<Refusal> cases = {
      {"legacy/binary.xlsb", "binary workbook (.xlsb)"},
      {"legacy/lo-encrypted.xls", "password-protected"},
  };
  TempDir dir;
  for (const Refusal& c : cases) {
    const std::string path = CopyFixture(dir, c.fixture);
    const std::string before = ReadFile(path);
    const auto stamp = fs::last_write_time(path);
    auto app = CreateHostApplication();
    try {
      app->Workbooks().Open(path);
      ADD_FAILURE() << c.fixture << " opened";
    } catch (const HostError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(fs::path(path).filename().string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_EQ(app->Workbooks().count(), 0);
    app->Quit();
    EXPECT_EQ(ReadFile(path), before) << c.fixture;
    EXPECT_EQ(fs::last_write_time(path), stamp) << c.fixture;
  }
}

// Without soffice on the PATH an .xls or .ods is refused with what to install; an .xlsx
// still opens in the built-in host.
TEST(HostChoice, WithoutLibreOfficeTheRefusalNamesThePackage) {
  TempDir dir;
  const std::string xls = CopyFixture(dir, "legacy/lo-sheets.xls");
  const std::string ods = CopyFixture(dir, "legacy/lo-sheets.ods");
  const std::string xlsx = CopyFixture(dir, "regular/lo-sheets.xlsx");
  const std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.path() / "nothing-here").c_str(), 1);
  auto app = CreateHostApplication();
  for (const std::string& path : {xls, ods}) {
    try {
      app->Workbooks().Open(path);
      ADD_FAILURE() << path << " opened";
    } catch (const HostError& e) {
      EXPECT_NE(std::string(e.what()).find("libreoffice-calc-nogui"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_FALSE(app->Workbooks().Open(xlsx).Worksheets().empty());
  EXPECT_EQ(app->Workbooks().count(), 1);
  app->Quit();
  ::setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace orv::host::testing
