#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "host/iso_date_text.h"

namespace orv::host {
namespace {

using numfmt::DateSystem;

constexpr double kDay = 45000;  // 2023-03-15 in the 1900 system
constexpr double kMinute = 1.0 / 1440;

struct Row {
  const char* text;
  std::optional<double> serial;
};

// The forms producers write in date cells, and texts that are none of them.
TEST(IsoDateText, FormsProducersWrite) {
  const Row rows[] = {
      {"2023-03-15", kDay},
      {"2023-03-15T00:00:00", kDay},
      {"2023-03-15T13:45", kDay + 825 * kMinute},
      {"2023-03-15 13:45:00", kDay + 825 * kMinute},
      {"2023-03-15T13:45:00.000", kDay + 825 * kMinute},
      {"2023-03-15T13:45:00.5", kDay + 825 * kMinute + 0.5 / 86400},
      {"2023-03-15T13:45:00.1234567", kDay + 825 * kMinute + 0.1234567 / 86400},
      {"2023-03-15T13:45:00.123456789012", kDay + 825 * kMinute + 0.123456789012 / 86400},
      // A zone is ignored: the clock time written is the one shown.
      {"2023-03-15T13:45:00Z", kDay + 825 * kMinute},
      {"2023-03-15T13:45:00+01:00", kDay + 825 * kMinute},
      {"2023-03-15T13:45:00.000-0530", kDay + 825 * kMinute},
      {"2023-03-15T13:45+01", kDay + 825 * kMinute},
      {"2023-03-15Z", kDay},
      {" 2023-03-15T13:45:00\n", kDay + 825 * kMinute},
      {"2023-03-15t13:45:00z", kDay + 825 * kMinute},
      // A time of day alone.
      {"13:45:00", 825 * kMinute},
      {"13:45", 825 * kMinute},
      {"T13:45:00.250", 825 * kMinute + 0.25 / 86400},
      {"00:00:00", 0.0},
      {"24:00:00", 1.0},
      {"08:30:00Z", 510 * kMinute},
      // Durations, in days.
      {"PT0H11M0.000S", 11 * kMinute},
      {"PT29628H0M0.000S", 1234.5},
      {"PT36H", 1.5},
      {"PT90M", 1.5 / 24},
      {"PT0.5S", 0.5 / 86400},
      {"P2DT12H", 2.5},
      {"P1W", 7.0},
      {"P3D", 3.0},
      {"-PT30M", -30 * kMinute},
      {"pt1h", 1.0 / 24},
      // Not dates.
      {"", std::nullopt},
      {"45000", std::nullopt},
      {"2023-3-15", std::nullopt},
      {"2023-13-01", std::nullopt},
      {"2023-00-10", std::nullopt},
      {"2023-03-32", std::nullopt},
      {"2023-03-15T", std::nullopt},
      {"2023-03-15T13", std::nullopt},
      {"2023-03-15T13:60", std::nullopt},
      {"2023-03-15T25:00", std::nullopt},
      {"24:00:01", std::nullopt},
      {"2023-03-15T13:45:00.", std::nullopt},
      {"2023-03-15T13:45:00+1", std::nullopt},
      {"2023-03-15T13:45:00+25:00", std::nullopt},
      {"2023-03-15T13:45:00 garbage", std::nullopt},
      {"2023-03-15x", std::nullopt},
      {"P", std::nullopt},
      {"PT", std::nullopt},
      {"P1DT", std::nullopt},
      {"P1Y", std::nullopt},
      {"P1M", std::nullopt},
      {"PT1H2", std::nullopt},
      {"PTH", std::nullopt},
      {"-", std::nullopt},
      {"13:4", std::nullopt},
      {"March 15, 2023", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::optional<double> got = ParseIsoDateText(row.text, DateSystem::Date1900);
    ASSERT_EQ(got.has_value(), row.serial.has_value());
    if (got) {
      EXPECT_NEAR(*got, *row.serial, 1e-9);
    }
  }
}

// Dates count from the workbook's epoch; times of day and durations are the same in both.
TEST(IsoDateText, DatesFollowTheDateSystemTimesAndDurationsDoNot) {
  EXPECT_NEAR(*ParseIsoDateText("2023-03-15T12:00:00", DateSystem::Date1904), kDay - 1462 + 0.5,
              1e-9);
  EXPECT_NEAR(*ParseIsoDateText("12:00:00", DateSystem::Date1904), 0.5, 1e-12);
  EXPECT_NEAR(*ParseIsoDateText("PT12H", DateSystem::Date1904), 0.5, 1e-12);
  EXPECT_NEAR(*ParseIsoDateText("1900-03-01", DateSystem::Date1900), 61, 1e-12);
  EXPECT_NEAR(*ParseIsoDateText("1904-01-01", DateSystem::Date1904), 0, 1e-12);
}

}  // namespace
}  // namespace orv::host
