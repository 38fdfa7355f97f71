#pragma once

// The files other programs keep beside a workbook they have open: LibreOffice's lock file
// ".~lock.NAME#" and Excel's owner file "~$NAME". A workbook one of them has open is not
// opened here, so nothing saves over the other program's work.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv::host {

class LockFiles {
 public:
  // What LibreOffice writes in its lock file: "AUTHOR,USER,HOST,DATE,PROFILE-URL;" with "\"
  // escaping a comma, semicolon or backslash inside a field.
  struct OfficeLock {
    std::string author;   // the name set in the user's LibreOffice options; may be empty
    std::string user;     // the system user
    std::string host;     // the machine
    std::string date;     // "09.12.2026 05:35"
    std::string profile;  // the user profile's URL ("file:///home/ann/.config/libreoffice/4")
  };
  // What this machine is asked.
  struct System {
    std::string host;
    // Whether a LibreOffice process of this machine uses the profile at this URL (any when
    // empty).
    std::function<bool(std::string_view profile)> officeRunning;
  };

  // This machine: its host name, and LibreOffice processes found through /proc.
  static System ThisMachine();

  // Throws HostError (as ReadError does) naming `path`, the lock file and who has the workbook
  // open where the lock says it. LibreOffice's lock is stale, and ignored, when it names this
  // machine and no LibreOffice process here uses the profile it names.
  static void RefuseIfOpenElsewhere(const std::string& path, const System& system = ThisMachine());

  static std::optional<OfficeLock> ParseOfficeLock(std::string_view text);
  // The user name in Excel's owner file: a length byte and the name in the machine's code
  // page, padded to 54 bytes, then a 16-bit length and the name in UTF-16LE. "" when none.
  static std::string OwnerFileUser(std::string_view bytes);
  // Whether a LibreOffice command line (NUL-separated, as /proc/PID/cmdline) uses `profile`.
  static bool CommandLineUsesProfile(std::string_view cmdline, std::string_view profile);
};

}  // namespace orv::host
