#include "convert/is_date_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "convert/date_text_number.h"

namespace orv::convert {
namespace {

using numfmt::Locale;

// Texts without a year take this one; the oracle's "CY" is the year of the run.
constexpr int kYear = 2025;

Locale Named(const char* name) {
  auto l = Locale::FromName(name);
  EXPECT_TRUE(l.has_value()) << name;
  return l.value_or(Locale::EnglishUS());
}

double Serial(int y, int m, int d) {
  using namespace std::chrono;
  const sys_days day{year(y) / month(static_cast<unsigned>(m)) /
                     std::chrono::day(static_cast<unsigned>(d))};
  return day.time_since_epoch().count() + 25569.0;
}

std::vector<std::vector<std::string>> ReadTsv(const std::string& name) {
  std::ifstream in(std::string(ORV_TEST_DATA_DIR) + "/isdate/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char e = s[++i];
    out += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
  }
  return out;
}

// "47515.0", or "CY-01-02+0.125": that day of kYear plus a time fraction.
double ExpectedValue(const std::string& cell) {
  if (cell.rfind("CY-", 0) != 0) return std::stod(cell);
  const int month = std::stoi(cell.substr(3, 2));
  const int day = std::stoi(cell.substr(6, 2));
  const size_t plus = cell.find('+');
  return Serial(kYear, month, day) +
         (plus == std::string::npos ? 0 : std::stod(cell.substr(plus + 1)));
}

// Texts the platform reads as times but that are plain numbers in the locale: our rule that a
// number is never a date stands over the platform here.
const std::map<std::string, std::string> kPlainNumbers = {
    {"0.1", "the platform reads 00:01"},
    {"1.5", "the platform reads 01:05"},
};

// The extra cases no outside source settles, and the answer we chose.
const std::map<std::string, bool> kUnsureDecisions = {
    // The platform skips weekday names without checking them; a typed text with a wrong weekday
    // still names a date the user meant, and the date part alone decides.
    {"Monday, March 15, 2023", true},
    // Names match as prefixes and leftover letters are refused; "Sept" is no abbreviation the
    // locale knows.
    {"Sept 15, 2023", false},
    // Two month names are a span ("Jan-Mar" heads a quarter's column), not a day and a month;
    // reading the second name as the day 3 would turn every such label into a date.
    {"Jan-Mar", false},
    // Midnight as a cell shows it under h:mm. Windows accepts "0:1" and "00:00 AM"; it refuses
    // "0.0", which is a plain number for us anyway.
    {"0:00", true},
};

TEST(IsDateTextOracle, EveryPlatformCase) {
  const std::map<std::string, Locale> locales = {
      {"0x0409", Named("en_US")}, {"0x0407", Named("de_DE")}, {"0x040a", Named("es_ES")}};
  std::map<std::string, std::unique_ptr<DateTextReader>> readers;
  for (const auto& [lcid, locale] : locales)
    readers[lcid] = std::make_unique<DateTextReader>(locale, kYear);

  int checked = 0, values = 0, overridden = 0;
  for (const auto& row : ReadTsv("wine_vardatefromstr.tsv")) {
    ASSERT_EQ(row.size(), 5u);
    const std::string& input = row[0];
    // All rows ask for the locale's own settings (LOCALE_NOUSEROVERRIDE), which is what a
    // Locale record holds: no row needs skipping for its flags.
    ASSERT_EQ(row[2], "0x80000000") << input;
    ASSERT_TRUE(readers.count(row[1])) << row[1];
    const DateTextReader& reader = *readers[row[1]];
    // A missing string reaches us as an empty view.
    const std::string text = input == "\\N" ? std::string() : Unescape(input);
    bool expectDate = row[3] == "S_OK";
    if (expectDate && kPlainNumbers.count(text)) {
      expectDate = false;
      ++overridden;
    }
    const std::optional<double> got = reader.Parse(text);
    EXPECT_EQ(got.has_value(), expectDate) << "\"" << input << "\" lcid " << row[1];
    EXPECT_EQ(reader.IsDate(text), expectDate) << input;
    ++checked;
    if (expectDate && got) {
      const double want = ExpectedValue(row[4]);
      EXPECT_NEAR(*got, want, 1e-10 * (1 + std::fabs(want))) << input;
      ++values;
    }
  }
  EXPECT_EQ(checked, 118);
  EXPECT_EQ(overridden, 1);
  std::cout << "platform cases: " << checked << " checked, " << values << " values compared, "
            << overridden << " read as plain numbers, 0 skipped\n";
}

TEST(IsDateTextOracle, EveryUserCase) {
  const DateTextReader reader(Locale::EnglishUS(), kYear);
  int checked = 0, decided = 0, overridden = 0;
  for (const auto& row : ReadTsv("extra_cases.tsv")) {
    ASSERT_EQ(row.size(), 3u);
    const std::string& text = row[0];
    bool expectDate = row[1] == "TRUE";
    if (row[2].rfind("unsure", 0) == 0) {
      ASSERT_TRUE(kUnsureDecisions.count(text)) << "undecided: " << text;
      expectDate = kUnsureDecisions.at(text);
      ++decided;
    }
    if (expectDate && kPlainNumbers.count(text)) {
      expectDate = false;
      ++overridden;
    }
    EXPECT_EQ(reader.IsDate(text), expectDate) << "\"" << text << "\": " << row[2];
    EXPECT_EQ(IsDateText(text), expectDate) << text;
    ++checked;
  }
  EXPECT_EQ(checked, 49);
  EXPECT_EQ(decided, static_cast<int>(kUnsureDecisions.size()));
  std::cout << "user cases: " << checked << " checked, " << decided << " unsure decided, "
            << overridden << " read as plain numbers\n";
}

TEST(IsDateTextOracle, PlainNumberRowsAreNumbers) {
  // The overrides above hold only because these texts are numbers; keep them honest.
  for (const auto& [text, why] : kPlainNumbers) {
    EXPECT_TRUE(ReadsAsNumber(text, {".", ","})) << text << ": " << why;
  }
}

// A lone hour with AM/PM beside a day and a month, from the platform's own tests that the
// oracle table does not carry (the reimplementation's vartest.c: "3 am 1 2" and "1 2 3 am" both
// expect 2 January of the current year, 03:00), and the full date after which the platform
// refuses it (extra_cases.tsv, "1999 January 3, 9AM").
TEST(IsDateTextOracle, AnHourWithAmPmStandsBeforeOrAfterADayAndAMonth) {
  const DateTextReader reader(numfmt::Locale::EnglishUS(), 2023);
  constexpr double kSecondJanuaryThreeAm = 44928.125;  // 2023-01-02 03:00
  for (const char* text : {"3 am 1 2", "1 2 3 am", "1 2, 3 AM"}) {
    const auto v = reader.Parse(text);
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_NEAR(*v, kSecondJanuaryThreeAm, 1e-9) << text;
  }
  EXPECT_FALSE(reader.IsDate("1999 January 3, 9AM"));
  EXPECT_FALSE(reader.IsDate("1 2 3 am 4.5"));  // a second time after the hour
}

}  // namespace
}  // namespace orv::convert
