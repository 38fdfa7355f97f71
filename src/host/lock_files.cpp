#include "host/lock_files.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/package_error.h"
#include "host/xml_part.h"

namespace orv::host {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadSmallFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  // Lock files are tiny; a huge one is not a lock file and only its start is looked at.
  in.read(buffer, sizeof buffer);
  bytes.assign(buffer, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

bool SameHost(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string WithoutTrailingSlash(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return std::string(url);
}

}  // namespace

std::optional<LockFiles::OfficeLock> LockFiles::ParseOfficeLock(std::string_view text) {
  std::vector<std::string> fields(1);
  bool ended = false;
  for (std::size_t i = 0; i < text.size() && !ended; ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      fields.back() += text[++i];
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == ';') {
      ended = true;
    } else if (c != '\r' && c != '\n') {
      fields.back() += c;
    }
  }
  // At least the author, user and host: older versions wrote no profile.
  if (fields.size() < 3) return std::nullopt;
  fields.resize(5);
  return OfficeLock{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

std::string LockFiles::OwnerFileUser(std::string_view bytes) {
  std::string name;
  if (bytes.size() >= 56) {
    const std::size_t units = static_cast<unsigned char>(bytes[54]) |
                              static_cast<std::size_t>(static_cast<unsigned char>(bytes[55])) << 8;
    if (units > 0 && units <= 54 && 56 + 2 * units <= bytes.size()) {
      for (std::size_t i = 0; i < units; ++i) {
        unsigned code = static_cast<unsigned char>(bytes[56 + 2 * i]) |
                        static_cast<unsigned>(static_cast<unsigned char>(bytes[57 + 2 * i])) << 8;
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < units) {
          const unsigned low = static_cast<unsigned char>(bytes[58 + 2 * i]) |
                               static_cast<unsigned>(static_cast<unsigned char>(bytes[59 + 2 * i]))
                                   << 8;
          if (low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++i;
          }
        }
        if (code < 0x20) return Trimmed(name);
        XmlPart::AppendUtf8(name, code);
      }
      return Trimmed(name);
    }
  }
  if (bytes.empty()) return {};
  const std::size_t length = static_cast<unsigned char>(bytes[0]);
  if (length == 0 || length > 53 || length + 1 > bytes.size()) return {};
  for (std::size_t i = 1; i <= length; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20) return {};
    XmlPart::AppendUtf8(name, c);  // the code page is not known: read as Latin-1
  }
  return Trimmed(name);
}

bool LockFiles::CommandLineUsesProfile(std::string_view cmdline, std::string_view profile) {
  std::vector<std::string_view> args;
  for (std::size_t start = 0; start < cmdline.size();) {
    std::size_t end = cmdline.find('\0', start);
    if (end == std::string_view::npos) end = cmdline.size();
    args.push_back(cmdline.substr(start, end - start));
    start = end + 1;
  }
  if (args.empty()) return false;
  const std::string_view program = args[0].substr(args[0].rfind('/') + 1);
  if (program != "soffice.bin" && program != "soffice" && program != "oosplash" &&
      program != "libreoffice") {
    return false;
  }
  if (profile.empty()) return true;
  constexpr std::string_view kOption = "-env:UserInstallation=";
  for (std::string_view arg : args) {
    if (arg.rfind(kOption, 0) == 0) {
      return WithoutTrailingSlash(arg.substr(kOption.size())) == WithoutTrailingSlash(profile);
    }
  }
  // No profile given: the user's default one.
  return WithoutTrailingSlash(profile).ends_with("/.config/libreoffice/4");
}

LockFiles::System LockFiles::ThisMachine() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  return System{name, [](std::string_view profile) {
                  std::error_code ec;
                  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
                    const std::string pid = entry.path().filename().string();
                    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
                    const std::optional<std::string> cmdline =
                        ReadSmallFile(entry.path() / "cmdline");
                    if (cmdline && CommandLineUsesProfile(*cmdline, profile)) return true;
                  }
                  return false;
                }};
}

void LockFiles::RefuseIfOpenElsewhere(const std::string& path, const System& system) {
  const fs::path file(path);
  const std::string name = file.filename().string();
  const fs::path officeLock = file.parent_path() / (".~lock." + name + "#");
  if (const std::optional<std::string> text = ReadSmallFile(officeLock)) {
    const std::optional<OfficeLock> lock = ParseOfficeLock(*text);
    const bool stale = lock && !lock->host.empty() && SameHost(lock->host, system.host) &&
                       !(system.officeRunning && system.officeRunning(lock->profile));
    if (!stale) {
      std::string who;
      if (lock) {
        who = " by " + (lock->author.empty() ? lock->user : lock->author);
        if (!lock->author.empty() && !lock->user.empty()) who += " (user " + lock->user + ")";
        who += " on " + lock->host;
        if (!lock->date.empty()) who += " since " + lock->date;
      }
      throw ReadError(path, {},
                      "the workbook is open in LibreOffice" + who + ", as its lock file " +
                          officeLock.filename().string() +
                          " says; close it there first (or delete the lock file if no "
                          "LibreOffice has it open)");
    }
  }
  const fs::path ownerFile = file.parent_path() / ("~$" + name);
  if (const std::optional<std::string> bytes = ReadSmallFile(ownerFile)) {
    const std::string user = OwnerFileUser(*bytes);
    throw ReadError(path, {},
                    "the workbook is open in Excel" + (user.empty() ? "" : " by " + user) +
                        ", as its owner file " + ownerFile.filename().string() +
                        " says; close it there first (or delete the owner file if no Excel "
                        "has it open)");
  }
}

}  // namespace orv::host
