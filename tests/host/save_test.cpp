#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host/object_model.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

using ::testing::HasSubstr;

// Every cell of every worksheet with its type, value and number format, as openpyxl reads it;
// values it turns into dates under a date code are written back as serial numbers.
const char* kDumpScript = R"(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import to_excel
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            kind, value = c.data_type, c.value
            if isinstance(value, (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)):
                kind, value = 'n', round(to_excel(value, wb.epoch), 9)
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                value = float(value)
            print(ws.title, c.coordinate, kind, repr(value), c.number_format, sep='\t')
)";

std::vector<std::string> Dump(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(RunPython(kDumpScript, {path}));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Converts the date cells of a few fixtures, saves, and checks: entries not rewritten keep
// their compressed bytes; openpyxl reads the same cells, types and values, and the new code
// on exactly the changed cells.
TEST(HostSave, SaveIsLossless) {
  if (!HavePythonOpenpyxl()) GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
  for (const char* fixture :
       {"regular/opx-formats.xlsx", "regular/lo-formats.xlsx", "regular/opx-sheets.xlsx",
        "odd/signed.xlsx", "odd/strict.xlsx", "odd/vba-project.xlsm", "odd/data-descriptors.xlsx",
        "odd/prefixed.xlsx", "odd/utf16.xlsx"}) {
    SCOPED_TRACE(fixture);
    TempDir dir;
    const std::string path = CopyFixture(dir, fixture);
    const auto entriesBefore = RawEntries(path);
    const auto before = Dump(path);
    std::set<std::string> changed;
    {
      auto app = CreateBuiltinApplication();
      Workbook& book = app->Workbooks().Open(path);
      for (Worksheet* sheet : book.Worksheets()) {
        const Range used = sheet->UsedRange();
        sheet->ForEachValueCell(1, 1, used.Row() + used.RowCount() - 1,
                                used.Column() + used.ColumnCount() - 1, [&](int r, int c) {
                                  // Every cell of column B from row 2: dates, numbers, texts.
                                  if (c != 2 || r < 2 || r % 2 == 1) return;
                                  sheet->Cells(r, c).NumberFormat("dd-mm-yyyy");
                                  changed.insert(sheet->Name() + "\t" + "B" + std::to_string(r));
                                });
      }
      book.Save();
    }
    ASSERT_FALSE(changed.empty());
    const auto after = Dump(path);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      const std::string place = before[i].substr(0, before[i].find('\t', before[i].find('\t') + 1));
      const std::string beforeValue = before[i].substr(0, before[i].rfind('\t'));
      const std::string afterValue = after[i].substr(0, after[i].rfind('\t'));
      if (changed.count(place) != 0) {
        EXPECT_EQ(after[i].substr(after[i].rfind('\t') + 1), "dd-mm-yyyy") << place;
        // openpyxl makes a number beyond its date range an error under a date code.
        if (afterValue.find("\te\t") == std::string::npos ||
            beforeValue.find("\tn\t") == std::string::npos) {
          EXPECT_EQ(afterValue, beforeValue);
        }
      } else {
        EXPECT_EQ(after[i], before[i]);
      }
    }
    const auto entriesAfter = RawEntries(path);
    int rewritten = 0;
    for (const auto& [name, entry] : entriesBefore) {
      ASSERT_TRUE(entriesAfter.count(name)) << name;
      if (name.find("worksheets/") != std::string::npos ||
          name.find("styles") != std::string::npos) {
        ++rewritten;
        continue;
      }
      EXPECT_TRUE(entriesAfter.at(name) == entry) << name << " was not copied as it was";
    }
    EXPECT_GT(rewritten, 0);
  }
}

// A save that cannot finish (folder or file read-only, a write failing half way) throws,
// leaves the original byte-identical and no temporary file behind; so does Quit without Save.
TEST(HostSave, FailedSaveLeavesTheOriginal) {
  TempDir dir;
  const std::string path = CopyFixture(dir, "regular/opx-formats.xlsx");
  const std::string original = ReadFile(path);
  const auto change = [&](Application& app) -> Workbook& {
    Workbook& book = app.Workbooks().Open(path);
    book.Worksheets()[0]->Cells(2, 2).NumberFormat("dd-mm-yyyy");
    return book;
  };
  const auto expectUntouched = [&](const char* what) {
    EXPECT_EQ(ReadFile(path), original) << what;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << what;
  };
  HostOptions failing;
  failing.failSaveAfterBytes = 5000;
  for (int step = 0; step < 4; ++step) {
    auto app = CreateBuiltinApplication(step == 2 ? failing : HostOptions{});
    Workbook& book = change(*app);
    if (step == 0)
      fs::permissions(dir.path(),
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    if (step == 1) fs::permissions(path, fs::perms::owner_read);
    if (step == 3) {
      app->Quit();
      expectUntouched("quit without save");
      continue;
    }
    try {
      book.Save();
      ADD_FAILURE() << "step " << step << " saved";
    } catch (const HostError& e) {
      EXPECT_THAT(e.what(), HasSubstr(path));
      EXPECT_THAT(e.what(), HasSubstr(step == 0   ? "folder is read-only"
                                      : step == 1 ? "file is read-only"
                                                  : "Writing the new file failed"));
    }
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    expectUntouched("failed save");
  }
}

// The saved file keeps the original's permissions; a symbolic link stays a link and the file
// it names is saved.
TEST(HostSave, PermissionsAndSymbolicLinksAreKept) {
  TempDir dir;
  const std::string target = CopyFixture(dir, "regular/opx-formats.xlsx");
  ::chmod(target.c_str(), 0640);
  const std::string link = dir / "link.xlsx";
  fs::create_symlink(target, link);
  {
    auto app = CreateBuiltinApplication();
    Workbook& book = app->Workbooks().Open(link);
    book.Worksheets()[0]->Cells(2, 2).NumberFormat("dd-mm-yyyy");
    book.Save();
    // A second save of the same workbook starts again from what was read.
    book.Worksheets()[0]->Cells(3, 2).NumberFormat("dd-mm-yyyy");
    book.Save();
  }
  EXPECT_TRUE(fs::is_symlink(link));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  const std::string xml = EntryText(target, "xl/worksheets/sheet1.xml");
  EXPECT_THAT(xml, HasSubstr(R"(<c r="B2" s=")"));
  auto app = CreateBuiltinApplication();
  Worksheet& sheet = *app->Workbooks().Open(target).Worksheets()[0];
  EXPECT_EQ(sheet.CellText(2, 1), "id 14");
}

// Entries keep their order (a new styles part comes last) and the package its comment.
TEST(HostSave, EntryOrderAndCommentAreKept) {
  TempDir dir;
  const std::string path = CopyFixture(dir, "odd/no-styles.xlsx");
  const auto names = [](const std::string& file, std::string* comment) {
    std::vector<std::string> list;
    int error = 0;
    zip_t* z = zip_open(file.c_str(), 0, &error);
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
      list.push_back(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    }
    if (comment != nullptr) {
      const char* text = zip_get_archive_comment(z, nullptr, 0);
      *comment = text != nullptr ? text : "";
      zip_set_archive_comment(z, "made by hand", 12);
      zip_close(z);
    } else {
      zip_discard(z);
    }
    return list;
  };
  std::string comment;
  const auto before = names(path, &comment);
  {
    auto app = CreateBuiltinApplication();
    Workbook& book = app->Workbooks().Open(path);
    book.Worksheets()[0]->Cells(2, 2).NumberFormat("dd-mm-yyyy");
    book.Save();
  }
  auto after = names(path, nullptr);
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), "xl/styles.xml");
  after.pop_back();
  EXPECT_EQ(after, before);
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
  EXPECT_STREQ(zip_get_archive_comment(z, nullptr, 0), "made by hand");
  zip_discard(z);
}

}  // namespace
}  // namespace orv::host::testing
