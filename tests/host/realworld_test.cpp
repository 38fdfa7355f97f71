#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <regex>

#include "host/libreoffice.h"
#include "host_test_util.h"

namespace orv::host::testing {
namespace {

// Workbooks shaped like the ones people have (tests/fixtures/realworld, see its README section).
const std::vector<std::string> kWorkbooks = {
    "lo-csv.xlsx",         "lo-multi.xlsx",  "rw-corner.xlsx",
    "rw-dates.xlsx",       "rw-features.xlsx", "rw-formulas.xlsx",
    "rw-long-strings.xlsx", "rw-names.xlsx",  "rw-quirks.xlsx", "xl-shaped.xlsx"};

std::string Stem(const std::string& name) { return fs::path(name).stem().string(); }

// The expected listing of workbook `name`.
std::vector<std::string> Expected(const std::string& name) {
  return ReadLines(Fixture("realworld/" + Stem(name) + ".expected.tsv"));
}

// The standard output lines of orvandel-cli with `arguments`.
std::vector<std::string> Cli(const std::string& arguments) {
  std::vector<std::string> lines;
  std::string out;
  if (FILE* pipe = ::popen((std::string(ORV_CLI_PATH) + " " + arguments + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// SHEET<TAB>ADDRESS of every cell `show` reads as a date.
std::set<std::string> DatePlaces(const std::string& path) {
  std::set<std::string> places;
  for (const std::string& line : Cli("show --locale en_US '" + path + "'")) {
    if (line.size() < 4 || line.compare(line.size() - 4, 4, "\tyes") != 0) continue;
    const std::size_t sheet = line.find('\t', path.size()) + 1;
    const std::size_t address = line.find('\t', sheet) + 1;
    places.insert(line.substr(sheet, line.find('\t', address) - sheet));
  }
  return places;
}

// Every cell's type, formula (with its attributes), value and inline text of every worksheet,
// then whether openpyxl opens the package.
const char* const kDumpScript = R"(import re, sys, zipfile
import xml.etree.ElementTree as ET
N = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
for name in sorted(z.namelist()):
    if not re.match(r'xl/worksheets/sheet\d+\.xml$', name): continue
    for c in ET.fromstring(z.read(name)).iter(N + 'c'):
        f, v, i = c.find(N + 'f'), c.find(N + 'v'), c.find(N + 'is')
        if f is None and v is None and i is None: continue
        print(name, c.get('r'), c.get('t'), c.get('cm'), c.get('vm'),
              None if f is None else (f.text, sorted(f.attrib.items())),
              None if v is None else v.text, None if i is None else ''.join(i.itertext()))
try:
    import warnings, openpyxl
    warnings.simplefilter('ignore')
    openpyxl.load_workbook(sys.argv[1])
    print('openpyxl: opened')
except Exception as e:
    print('openpyxl: ' + repr(e))
)";

// Each workbook lists what the application shows for it: dates in every built-in date id,
// 1900 leap-year serials, system date and time tags, formulas' cached results, styled empty
// cells (nothing), merged areas, fifty sheets with names needing quotes, the grid's last cell.
TEST(RealWorld, ListingsShowWhatTheApplicationShows) {
  for (const std::string& name : kWorkbooks) {
    SCOPED_TRACE(name);
    std::vector<std::string> listing = ListingOf(Fixture("realworld/" + name));
    EXPECT_EQ(listing, Expected(name));
  }
}

// Built-in id 47 is "mmss.0" as the published table has it, and as the display tables checked
// against the application show it: minutes, seconds and tenths without a colon.
TEST(RealWorld, BuiltinId47ShowsMinutesSecondsWithoutAColon) {
  const std::vector<std::string> listing = ListingOf(Fixture("realworld/rw-dates.xlsx"));
  EXPECT_THAT(listing, ::testing::Contains("Builtin\tB13\t4530.0"));
}

// A new number format takes an id no conditional format uses either: in xl-shaped.xlsx a
// <dxf> already holds 167 ("yyyy") beside the cell formats' 164-166.
TEST(RealWorld, NewFormatIdsStayClearOfConditionalFormats) {
  TempDir dir;
  const std::string path = CopyFixture(dir, "realworld/xl-shaped.xlsx");
  auto app = CreateBuiltinApplication();
  Workbook& book = app->Workbooks().Open(path);
  book.Worksheets().front()->SetCellNumberFormat(1, 1, "dd-mm-yyyy");
  book.Save();
  app->Quit();
  const std::string styles = EntryText(path, "xl/styles.xml");
  EXPECT_NE(styles.find(R"(<numFmt numFmtId="168" formatCode="dd-mm-yyyy"/>)"), std::string::npos)
      << styles;
  EXPECT_EQ(styles.find(R"(numFmtId="167" formatCode="dd-mm-yyyy")"), std::string::npos);
}

// `convert` reformats exactly the cells `show` reads as dates and changes nothing else: the
// package's other entries keep their stored bytes, every cell keeps its type, formula and
// value, the text cells and the other cells show what they showed, and openpyxl still reads it.
TEST(RealWorld, ConvertChangesOnlyDateFormats) {
  const bool python = HavePythonOpenpyxl();
  const std::regex converted(R"(\d\d-\d\d-\d\d\d\d)");
  for (const std::string& name : kWorkbooks) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string path = CopyFixture(dir, "realworld/" + name);
    const std::string original = Fixture("realworld/" + name);
    // The cells that read as dates, less those showing a time of day alone or a number as a
    // mixed fraction ("1 1/2"): no day, month and year format may replace those.
    const std::set<std::string> readAsDates = DatePlaces(path);
    const std::regex noDatePart(R"(( *-?\d+ +\d+/\d+ *)|([\d: .]+( ?([AaPp][Mm]?))?))");
    std::set<std::string> dates;
    for (const std::string& line : Cli("convert --dry-run --no-skip-first-row --format "
                                       "dd-mm-yyyy '" + path + "'")) {
      if (line.size() < 4 || line.compare(line.size() - 4, 4, "\tyes") != 0) continue;
      const std::string place = line.substr(path.size() + 1, line.rfind('\t', line.size() - 5) -
                                                                 path.size() - 1);
      EXPECT_TRUE(readAsDates.count(place)) << line;
      dates.insert(place);
    }
    ASSERT_FALSE(dates.empty());
    for (const std::string& line : ListingOf(path)) {
      const std::string place = line.substr(0, line.rfind('\t'));
      if (readAsDates.count(place) && !dates.count(place)) {
        EXPECT_TRUE(std::regex_match(line.substr(place.size() + 1), noDatePart)) << line;
      }
    }
    EXPECT_EQ(Cli("convert --no-skip-first-row --format dd-mm-yyyy '" + path + "'"),
              std::vector<std::string>{path + "\tok\t" + std::to_string(dates.size())});

    const auto before = RawEntries(original);
    const auto after = RawEntries(path);
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [entry, raw] : before) {
      ASSERT_EQ(after.count(entry), 1u) << entry;
      const bool rewritable = entry.rfind("xl/worksheets/sheet", 0) == 0 ||
                              entry == "xl/styles.xml" || entry == "[Content_Types].xml";
      if (!rewritable) {
        EXPECT_TRUE(after.at(entry) == raw) << entry;
      }
    }

    const std::vector<std::string> shown = ListingOf(path);
    const std::vector<std::string> expected = Expected(name);
    std::size_t changed = 0;
    for (const std::string& line : expected) {
      const std::string place = line.substr(0, line.rfind('\t'));
      const auto it = std::find_if(shown.begin(), shown.end(), [&](const std::string& l) {
        return l.rfind(place + "\t", 0) == 0;
      });
      ASSERT_NE(it, shown.end()) << line;
      if (*it == line) continue;
      EXPECT_TRUE(dates.count(place) &&
                  std::regex_match(it->substr(place.size() + 1), converted))
          << line << " became " << *it;
      ++changed;
    }
    EXPECT_GT(changed, 0u);

    if (python) {
      const std::string was = RunPython(kDumpScript, {original});
      const std::string now = RunPython(kDumpScript, {path});
      EXPECT_TRUE(was == now) << "cell contents changed";
      // Some quirks stop openpyxl already in the original; a save must not add any.
      if (was.find("openpyxl: opened") != std::string::npos) {
        EXPECT_NE(now.find("openpyxl: opened"), std::string::npos)
            << now.substr(now.size() > 300 ? now.size() - 300 : 0);
      }
    }
  }
}

// What openpyxl sees of a workbook's features besides values and number formats.
const char* const kFeaturesScript = R"(import sys, warnings
import openpyxl
warnings.simplefilter('ignore')
wb = openpyxl.load_workbook(sys.argv[1])
print('names', sorted((n.name, n.attr_text) for n in wb.defined_names.definedName))
for ws in wb.worksheets:
    print('sheet', ws.title, ws.sheet_state, ws.freeze_panes, ws.auto_filter.ref, ws.print_area,
          ws.print_title_rows, ws.sheet_properties.tabColor)
    print('merged', sorted(str(r) for r in ws.merged_cells.ranges))
    print('validations', [(d.type, d.formula1, str(d.sqref)) for d in ws.data_validations.dataValidation])
    print('conditional', sorted((str(r.sqref), [x.type for x in r.rules]) for r in ws.conditional_formatting))
    print('tables', sorted((t.displayName, t.ref) for t in ws.tables.values()))
    print('charts', len(ws._charts))
    print('widths', sorted((k, d.width, d.hidden) for k, d in ws.column_dimensions.items()))
    print('rows', sorted((k, d.height, d.hidden) for k, d in ws.row_dimensions.items()))
    for c in sorted(ws._cells.values(), key=lambda c: (c.row, c.column)):
        print(c.coordinate, c.comment.text if c.comment else None,
              c.hyperlink.target or c.hyperlink.location if c.hyperlink else None,
              c.alignment.horizontal, c.font.b, c.fill.fgColor.rgb)
)";

// Converting leaves what openpyxl reads of the worksheets' features as it was: names, print
// areas, panes, filters, merged areas, validations, conditional formats, tables, charts,
// widths, hidden rows and columns, notes, hyperlinks and the converted cells' other styling.
TEST(RealWorld, ConvertKeepsWorksheetFeatures) {
  if (!HavePythonOpenpyxl()) GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
  for (const std::string name : {"rw-features.xlsx", "rw-names.xlsx", "rw-formulas.xlsx"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string path = CopyFixture(dir, "realworld/" + name);
    const std::string before = RunPython(kFeaturesScript, {path});
    ASSERT_EQ(Cli("convert --no-skip-first-row --format dd-mm-yyyy '" + path + "'").size(), 1u);
    const std::string after = RunPython(kFeaturesScript, {path});
    ASSERT_NE(before.find("merged"), std::string::npos);
    EXPECT_EQ(after, before);
  }
}

int ColumnNumber(const std::string& letters) {
  int n = 0;
  for (char c : letters) n = n * 26 + (c - 'A' + 1);
  return n;
}

// LibreOffice reads every converted workbook: the converted cells show day-month-year, every
// other cell shows what it showed before. The grid-corner workbook is left out: LibreOffice's
// CSV export writes every row and column up to the last cell.
TEST(RealWorld, LibreOfficeReadsConvertedWorkbooks) {
  if (!LibreOffice::Available())
    GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed";
  TempDir dir;
  std::vector<std::string> files;
  std::map<std::string, std::set<std::string>> dates;
  for (const std::string& name : kWorkbooks) {
    if (name == "rw-corner.xlsx") continue;
    const std::string original = dir / ("orig-" + name);
    const std::string saved = dir / ("conv-" + name);
    fs::copy_file(Fixture("realworld/" + name), original);
    fs::copy_file(Fixture("realworld/" + name), saved);
    dates[name] = DatePlaces(saved);
    ASSERT_EQ(Cli("convert --no-skip-first-row --format dd-mm-yyyy '" + saved + "'").size(), 1u);
    files.push_back(original);
    files.push_back(saved);
  }
  LibreOffice lo;
  const auto shown = lo.ShowAll(files);
  const std::regex converted(R"(\d\d-\d\d-\d\d\d\d)");
  const std::regex address(R"(([A-Z]+)(\d+))");
  for (const auto& [name, places] : dates) {
    SCOPED_TRACE(name);
    const auto& before = shown.at("orig-" + Stem(name));
    const auto& after = shown.at("conv-" + Stem(name));
    int reformatted = 0;
    for (const std::string& line : Expected(name)) {
      const std::string sheet = line.substr(0, line.find('\t'));
      const std::string place = line.substr(0, line.rfind('\t'));
      std::smatch m;
      const std::string cell = place.substr(sheet.size() + 1);
      ASSERT_TRUE(std::regex_match(cell, m, address));
      const int row = std::stoi(m[2]), column = ColumnNumber(m[1]);
      ASSERT_EQ(before.count(sheet), 1u) << sheet;
      const std::string was = LibreOffice::Cell(before.at(sheet), row, column);
      const std::string now = LibreOffice::Cell(after.at(sheet), row, column);
      if (places.count(place) && was != now) {
        EXPECT_TRUE(std::regex_match(now, converted)) << place << ": " << was << " -> " << now;
        ++reformatted;
      } else {
        EXPECT_EQ(now, was) << place;
      }
    }
    EXPECT_GT(reformatted, 0);
  }
}

}  // namespace
}  // namespace orv::host::testing
