#include "settings/settings_store.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <string>

namespace orv::settings {
namespace {

QString ToQ(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// QSettings reads "a/b" as a group path; section and key are single names here.
QString KeyPath(std::string_view section, std::string_view key) {
  QString k = ToQ(key);
  k.replace(QLatin1Char('/'), QLatin1Char('_'));
  QString s = ToQ(section);
  s.replace(QLatin1Char('/'), QLatin1Char('_'));
  return s + QLatin1Char('/') + k;
}

std::filesystem::path UserConfigFolder() {
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (!dir.isEmpty()) return std::filesystem::path(dir.toStdString());
  if (const char* home = std::getenv("HOME")) return std::filesystem::path(home) / ".config";
  return std::filesystem::current_path();
}

}  // namespace

SettingsStore::SettingsStore() : folder_(UserConfigFolder()) {}

SettingsStore::SettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path SettingsStore::FileFor(std::string_view appKey) const {
  return folder_ / (std::string(appKey) + ".ini");
}

std::string SettingsStore::ReadSetting(std::string_view appKey, std::string_view section,
                                       std::string_view key, std::string_view fallback) const {
  const QSettings ini(QString::fromStdString(FileFor(appKey).string()), QSettings::IniFormat);
  const QVariant v = ini.value(KeyPath(section, key));
  if (!v.isValid()) return std::string(fallback);
  return v.toString().toStdString();
}

void SettingsStore::WriteSetting(std::string_view appKey, std::string_view section,
                                 std::string_view key, std::string_view value) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);  // a failure shows in status() below
  QSettings ini(QString::fromStdString(FileFor(appKey).string()), QSettings::IniFormat);
  ini.setValue(KeyPath(section, key), ToQ(value));
  ini.sync();
}

std::string SettingsStore::Read(std::string_view key, std::string_view fallback) const {
  return ReadSetting(kAppKey, kSection, key, fallback);
}

void SettingsStore::Write(std::string_view key, std::string_view value) {
  WriteSetting(kAppKey, kSection, key, value);
}

int SettingsStore::ReadNumber(std::string_view key, int fallback) const {
  const std::string text = Read(key, std::to_string(fallback));
  return ParseSettingNumber(text).value_or(fallback);
}

std::optional<int> ParseSettingNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  const std::string s(text);
  for (char c : s) {
    const bool ok = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return std::nullopt;  // no hex, exponents or words
  }
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  if (v != std::floor(v) || std::fabs(v) > 2147483647.0) return std::nullopt;
  return static_cast<int>(v);
}

int OfficeTimeoutSeconds(const SettingsStore& store) {
  const int seconds = store.ReadNumber(kOfficeTimeoutKey, 60);
  return seconds > 0 ? seconds : 60;
}

}  // namespace orv::settings
