// The bundled samples end to end: "Load Sample/Example Files", then "Start Changing" with the
// default choices. The run works on the user's copies: every cell of theirs whose text reads as a
// date gets the new format and nothing else changes, as openpyxl (an independent reader) sees the
// saved files, while the installed samples stay as they were; the next load starts afresh.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/main_window.h"
#include "convert/date_format.h"
#include "convert/is_date_text.h"
#include "convert/range_conversion.h"
#include "filelist/folder_walk.h"
#include "host/object_model.h"
#include "test_application.h"

namespace orv::app {
namespace {

namespace fs = std::filesystem;

// Per cell "FILE|SHEET|CELL" -> "value|number format", and per chart part its bytes' digest.
constexpr const char* kDump = R"(
import datetime, hashlib, os, sys, zipfile
import openpyxl
from openpyxl.utils.datetime import to_excel
def out(kind, key, value):
    print(kind + " " + key + "\t" + str(value))
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    wb = openpyxl.load_workbook(path)
    out("EPOCH", name, wb.epoch.year)
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    # A number shown as a date reads back as a datetime: compare serials.
                    value = c.value
                    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
                        value = to_excel(value, wb.epoch)
                    out("CELL", name + "|" + ws.title + "|" + c.coordinate,
                        repr(value) + "|" + c.number_format)
    out("SHEETS", name, "|".join(s.title for s in wb._sheets))
    with zipfile.ZipFile(path) as z:
        for part in z.namelist():
            if "chart" in part:
                out("PART", name + "|" + part, hashlib.sha1(z.read(part)).hexdigest())
)";

std::map<std::string, std::string> Dump(const std::string& folder) {
  QTemporaryDir dir;
  const std::string script = dir.path().toStdString() + "/dump.py";
  std::ofstream(script) << kDump;
  std::map<std::string, std::string> out;
  FILE* pipe = ::popen(("/usr/bin/python3 '" + script + "' '" + folder + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  ::pclose(pipe);
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    const std::string line = text.substr(at, nl - at);
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      out["? " + line] = line;  // anything the script did not expect fails the comparison
    } else {
      out[line.substr(0, tab)] = line.substr(tab + 1);
    }
  }
  return out;
}

class SamplesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureTestApplication(); }

  // Answers No to a question, OK to anything else, keeping the texts.
  void AnswerBoxes() { testing::AnswerMessageBoxes(window_, shown_, true); }

  QTemporaryDir config_;
  settings::SettingsStore store_{fs::path(config_.path().toStdString())};
  MainWindow window_{store_};
  std::vector<std::string> shown_;
};

TEST_F(SamplesTest, EveryDateOfTheSamplesChangesAndNothingElse) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") != 0) {
    GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
  }
  const fs::path source = fs::path(ORV_FIXTURES_DIR).parent_path().parent_path() / "samples";
  QTemporaryDir installed;
  const std::string folder = installed.path().toStdString();
  QTemporaryDir user;
  const std::string copies = user.path().toStdString() + "/Orvandel/Samples";
  size_t books = 0;
  for (const auto& e : fs::directory_iterator(source)) {
    fs::copy_file(e.path(), folder + "/" + e.path().filename().string());
    ++books;
  }
  ASSERT_GE(books, 5u);

  // Which cells take a date format, as the window's host and locale see them (times of day
  // alone and mixed fractions keep theirs).
  const numfmt::Locale locale = numfmt::Locale::FromSystem();
  const convert::DateTextReader dates(locale);
  std::set<std::string> dateCells;
  std::map<std::string, int> datesPerBook;
  for (const auto& e : fs::directory_iterator(folder)) {
    auto app = host::CreateBuiltinApplication(host::HostOptions{locale, nullptr});
    host::Workbook& book = app->Workbooks().Open(e.path().string());
    for (host::Worksheet* sheet : book.Worksheets()) {
      const host::Range used = sheet->UsedRange();
      for (int r = used.Row(); r < used.Row() + used.RowCount(); ++r) {
        for (int c = used.Column(); c < used.Column() + used.ColumnCount(); ++c) {
          const std::string text = sheet->CellText(r, c);
          if (!convert::TakesDateFormat(text, dates, sheet->Cells(r, c).TextNames())) continue;
          std::string column;
          for (int n = c; n > 0; n = (n - 1) / 26) column.insert(column.begin(), char('A' + (n - 1) % 26));
          dateCells.insert(e.path().filename().string() + "|" + sheet->Name() + "|" + column +
                           std::to_string(r));
          ++datesPerBook[e.path().filename().string()];
        }
      }
    }
    app->Quit();
  }
  EXPECT_EQ(datesPerBook.size(), books) << "every sample has dates";
  EXPECT_EQ(datesPerBook["Text dates (day-month-year).xlsx"], 8);

  const auto before = Dump(folder);
  EXPECT_EQ(before.at("EPOCH 1904 dates.xlsx"), "1904");
  EXPECT_EQ(before.at("SHEETS Chart sheet.xlsx"), "Sales|Chart|Notes");

  window_.Check4()->setChecked(false);  // "Skip First Row" would keep the top rows' dates
  window_.UseSampleFolder(folder, copies);
  AnswerBoxes();
  window_.PushButton3_Click();
  ASSERT_EQ(window_.Files().Count(), static_cast<int>(books));
  const std::vector<std::string> listed = filelist::ListFolderFiles(folder, "*.*");
  for (int i = 1; i <= window_.Files().Count(); ++i) {
    EXPECT_EQ(window_.Files().EntryAt(i), copies + "/" + listed[static_cast<size_t>(i - 1)])
        << "the user's copies, in the installed folder's order";
  }
  window_.PushButton2_Click();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1], "Done.");

  EXPECT_EQ(Dump(folder), before) << "the installed samples are never written";
  const auto after = Dump(copies);
  const std::string format = convert::ComposeDateFormat(window_.PickerValues());
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (const auto& [key, was] : before) {
    ASSERT_TRUE(after.count(key)) << key;
    const std::string& now = after.at(key);
    if (key.rfind("CELL ", 0) == 0 && dateCells.count(key.substr(5))) {
      const std::string value = was.substr(0, was.rfind('|'));
      EXPECT_EQ(now, value + "|" + format) << key << " was " << was;
      ++changed;
    } else {
      EXPECT_EQ(now, was) << key;
    }
  }
  EXPECT_EQ(changed, static_cast<int>(dateCells.size()));

  // Loading again lists fresh copies (each sample a second time), as shipped.
  window_.PushButton3_Click();
  EXPECT_EQ(window_.Files().Count(), static_cast<int>(2 * books));
  EXPECT_EQ(Dump(copies), before);
}

}  // namespace
}  // namespace orv::app
