#include "settings/journal_settings.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <cstdlib>

namespace orv::settings {

JournalChoices ReadJournalChoices(const SettingsStore& store) {
  JournalChoices choices;
  choices.enabled = store.Read(kJournalKey, "True") == "True";
  if (const int runs = store.ReadNumber(kJournalRunsKey, choices.runs); runs >= 1)
    choices.runs = runs;
  if (const int mebibytes = store.ReadNumber(kJournalMegabytesKey, 1024); mebibytes >= 1)
    choices.bytes = std::uint64_t(mebibytes) << 20;
  return choices;
}

std::filesystem::path JournalFolder() {
  // The window names itself "Orvandel"; the command-line tool reaches the same folder.
  if (QCoreApplication::applicationName() != QStringLiteral("Orvandel"))
    QCoreApplication::setApplicationName(QStringLiteral("Orvandel"));
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (!dir.isEmpty()) return std::filesystem::path(dir.toStdString()) / "journal";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".local/share/Orvandel/journal";
}

}  // namespace orv::settings
