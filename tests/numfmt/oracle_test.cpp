// Every row of the displayed-text tables in tests/data/numfmt (see README.md there).

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "numfmt/number_format.h"

namespace orv::numfmt {
namespace {

struct Row {
  std::string file;
  int line = 0;
  std::string value, format, expected;
  std::set<std::string> flags;
  std::string serial;  // the day a JavaScript date value stands for
  bool Has(const std::string& f) const { return flags.count(f) != 0; }
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\t') {
      out.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::vector<std::vector<std::string>> ReadTable(const std::string& name) {
  std::ifstream in(std::string(ORV_TEST_DATA_DIR) + "/numfmt/" + name);
  EXPECT_TRUE(in) << "missing " << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) rows.push_back(SplitTabs(line));
  return rows;
}

std::vector<Row> ReadRows(const std::string& name) {
  std::vector<Row> rows;
  int line = 1;
  for (auto& cols : ReadTable(name)) {
    ++line;
    cols.resize(4);
    Row r{name, line, cols[0], cols[1], cols[2], {}, {}};
    std::stringstream flags(cols[3]);
    for (std::string f; std::getline(flags, f, ';');) {
      if (f.rfind("derived_serial=", 0) == 0) r.serial = f.substr(15);
      r.flags.insert(f.rfind("opt_dateNF=", 0) == 0 ? "opt_dateNF" : f.substr(0, f.find('=')));
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

// Why a row is out of scope, or empty when it runs.
std::string SkipReason(const Row& r) {
  // A date value stands for its serial, except under General, where that library shows its
  // own rendering of the date object.
  if ((r.Has("js_date_value") && r.format == "General") || r.Has("null_value") ||
      r.Has("undefined_value")) {
    return "value is a JavaScript object, not a cell value";
  }
  if (r.Has("opt_dateNF")) return "library option replacing built-in format 14";
  if (r.Has("expected_is_NOT_this")) return "row records no displayed text";
  if (r.Has("ssf_throws_no_expected") || r.Has("ssf_throws_expected_listed")) {
    return "library refuses the code; the application's text is not recorded";
  }
  if (r.Has("only_in_misc_ssf_json")) return "stray copy's entry the suite never asserted";
  if (r.Has("disabled_in_source") && r.file != "date_js_inline.tsv") {
    return "Thai digits and date letters are outside the shipped locales";
  }
  if (r.Has("fmt_id") && (r.format == "14" || r.format == "22") &&
      !r.Has("date_out_of_range_empty")) {
    return "built-in 14/22 follow the locale's short date (m/d/yyyy), not the old m/d/yy";
  }
  return {};
}

// Rows whose recorded text no consistent rule reproduces, with the reason.
const std::map<std::pair<std::string, std::string>, std::string> kKnownFailures = {
    {{"-50.1", "[Red][<-25]General;[Blue][>25]General;[Green]General;[Yellow]General"},
     "recorded as \"50\": the application keeps sign and decimals under a condition (-25 shows "
     "\"-25\" under [<=-25] in the same table), and General never drops \".1\""},
};

struct Outcome {
  int passed = 0;
  std::map<std::string, int> skipped;
  std::vector<std::string> mismatches;
};

void RunRow(const Row& r, FormatCache& cache, Outcome& o) {
  if (std::string reason = SkipReason(r); !reason.empty()) {
    ++o.skipped[reason];
    return;
  }
  if (auto k = kKnownFailures.find({r.value, r.format}); k != kKnownFailures.end()) {
    ++o.skipped["known failure: " + k->second];
    return;
  }
  RenderContext ctx;
  if (r.Has("date1904")) ctx.dateSystem = DateSystem::Date1904;
  std::string code = r.format;
  if (r.Has("fmt_id")) code = BuiltinFormatCode(std::stoi(r.format));
  CellValue value;
  double number = 0;
  if (r.Has("text_value")) {
    value = r.value.empty() ? CellValue::Empty() : CellValue::Text(r.value);
  } else if (r.Has("bool_value")) {
    value = CellValue::Boolean(r.value == "TRUE");
  } else {
    const std::string& v = r.Has("js_date_value") ? r.serial : r.value;
    std::from_chars(v.data(), v.data() + v.size(), number);
    value = CellValue::Number(number);
  }
  if (r.Has("no_throw_only")) {
    // Only that the code is accepted and renders.
    try {
      (void)cache.Get(code).Render(value, ctx);
      ++o.passed;
    } catch (const FormatError& e) {
      o.mismatches.push_back(r.file + ":" + std::to_string(r.line) + " refused: " + e.what());
    }
    return;
  }
  const bool hashes = r.Has("hash_overflow") || r.Has("date_out_of_range_empty");
  auto check = [&](const std::string& c) {
    std::string got;
    try {
      got = cache.Get(c).Render(value, ctx);
    } catch (const FormatError& e) {
      got = std::string("FormatError: ") + e.what();
    }
    const bool ok = hashes ? !got.empty() && got.find_first_not_of('#') == std::string::npos
                           : got == r.expected;
    if (!ok) {
      o.mismatches.push_back(r.file + ":" + std::to_string(r.line) + " value=" + r.value +
                             " format=[" + c + "] expected=[" +
                             (hashes ? "a run of #" : r.expected) + "] got=[" + got + "]");
    }
    return ok;
  };
  bool ok = check(code);
  // The application reads date and time letters in either case.
  if (ok && (r.file == "dates.tsv" || r.file == "times.subset.tsv")) {
    std::string upper = code;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ok = check(upper);
  }
  if (ok) ++o.passed;
}

class OracleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OracleTest, EveryRowShowsTheApplicationsText) {
  FormatCache cache;
  Outcome o;
  const auto rows = ReadRows(GetParam());
  ASSERT_FALSE(rows.empty());
  for (const Row& r : rows) RunRow(r, cache, o);
  int skippedTotal = 0;
  for (const auto& [reason, count] : o.skipped) {
    std::cout << "[ skipped  ] " << GetParam() << ": " << count << " row(s): " << reason << "\n";
    skippedTotal += count;
  }
  std::cout << "[ oracle   ] " << GetParam() << ": " << o.passed << " passed, "
            << o.mismatches.size() << " failed, " << skippedTotal << " skipped of "
            << rows.size() << "\n";
  std::string report;
  for (size_t i = 0; i < o.mismatches.size() && i < 50; ++i) report += o.mismatches[i] + "\n";
  EXPECT_TRUE(o.mismatches.empty()) << o.mismatches.size() << " mismatch(es), first ones:\n"
                                    << report;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, OracleTest,
    ::testing::Values("general.tsv", "general_js_inline.tsv", "implied.tsv", "oddities.tsv",
                      "exp.tsv", "fraction.tsv", "comma.tsv", "negative.tsv", "dateNF.tsv",
                      "date.tsv", "date_js_inline.tsv", "misc_ssf_extra.tsv",
                      "xlsx_test_js_ssf.tsv", "dates.tsv", "times.subset.tsv"),
    [](const auto& info) {
      std::string name = info.param;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(OracleCodes, EveryValidCodeCompilesAndRenders) {
  FormatCache cache;
  std::vector<std::string> refused;
  for (const auto& cols : ReadTable("valid_formats.tsv")) {
    try {
      const NumberFormat& f = cache.Get(cols[0]);
      for (double v : {0.0, 1.0, -2.0, 3.45, -67.89}) (void)f.Render(CellValue::Number(v));
      (void)f.Render(CellValue::Text("foo"));
    } catch (const FormatError& e) {
      refused.push_back(e.what());
    }
  }
  EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
}

TEST(OracleCodes, DateCodesAreTheOnesShowingDateOrTimeParts) {
  std::vector<std::string> wrong;
  for (const auto& cols : ReadTable("is_date.tsv")) {
    if (NumberFormat::Compile(cols[0])->IsDateFormat() != (cols[1] == "true")) wrong.push_back(cols[0]);
  }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST(OracleCodes, BuiltinIdsMatchTheTableOutsideLocaleAndCurrencyIds) {
  // 5-8 are the application's currency codes (the table's library substitutes 37-40);
  // 14, 22 and 27-31 are the locale's short date.
  const std::set<int> own = {5, 6, 7, 8, 14, 22, 27, 28, 29, 30, 31};
  for (const auto& cols : ReadTable("builtin_formats.tsv")) {
    const int id = std::stoi(cols[0]);
    if (id > 49 || own.count(id)) continue;
    EXPECT_EQ(BuiltinFormatCode(id), cols[1]) << "id " << id;
  }
  EXPECT_EQ(BuiltinFormatCode(14), "m/d/yyyy");
  EXPECT_EQ(BuiltinFormatCode(22), "m/d/yyyy h:mm");
  EXPECT_EQ(BuiltinFormatCode(5), "\"$\"#,##0_);\\(\"$\"#,##0\\)");
  EXPECT_EQ(BuiltinFormatCode(82), "");
}

TEST(OracleCodes, EastAsianIdsShowTheCodeTheyStandInFor) {
  // Outside East Asian locales ids 50-81 show the id the table maps them to; 56 is the one the
  // table keeps in its Taiwanese form, which an English (United States) user sees as the short
  // date like its neighbours.
  int checked = 0;
  for (const auto& cols : ReadTable("builtin_formats.tsv")) {
    const int id = std::stoi(cols[0]);
    if (id < 50 || id > 81) continue;
    const std::string& resolution = cols[2];
    int standIn = 14;
    if (resolution.rfind("default_map->", 0) == 0) standIn = std::stoi(resolution.substr(13));
    if (resolution == "default_str") standIn = id - 58;  // 63-66: the currency codes 5-8
    EXPECT_EQ(BuiltinFormatCode(id), BuiltinFormatCode(standIn)) << "id " << id;
    ++checked;
  }
  EXPECT_EQ(checked, 32);
  const Locale gb = *Locale::FromName("en_GB");
  EXPECT_EQ(BuiltinFormatCode(57, gb), "dd/mm/yyyy");
  EXPECT_EQ(BuiltinFormatCode(78, gb), "dd/mm/yyyy hh:mm");
}

}  // namespace
}  // namespace orv::numfmt
