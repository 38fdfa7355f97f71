#pragma once

// The LibreOffice host: the object model driven through LibreOffice's UNO API in a headless
// office of its own (a private user profile in a temporary folder, so that a LibreOffice the
// user has open is never touched). Reads with bulk calls only; writes formats in bulk at Save.

#include <memory>
#include <string>

#include "host/object_model.h"

namespace orv::host {

// A running headless office. Shared by the applications made with it; the process ends when
// the last holder lets go (or is killed when it does not end by itself).
class LibreOfficeProcess;

// True when this build has the LibreOffice host and `soffice` is found on PATH.
bool LibreOfficeInstalled();

// What to install when it is not; names the Debian packages.
std::string LibreOfficeInstallHint();

// The process's headless office: the one still held by someone, else a new one. Throws
// HostError when it cannot be started or reached. A new office tells `progress` (when given)
// every 25 ms while it starts and, later, while it ends.
std::shared_ptr<LibreOfficeProcess> StartLibreOffice(HostProgress* progress = nullptr);

// A new, invisible LibreOffice host instance. Without `office` it starts its own office on the
// first Open; Quit closes its workbooks and lets go of the office.
std::unique_ptr<Application> CreateLibreOfficeApplication(
    const HostOptions& options, std::shared_ptr<LibreOfficeProcess> office = nullptr);

// How many cell texts, since the process began, came from LibreOffice's own rendering because
// the number-format engine refused the cell's code; and how many texts were rendered in all.
struct LibreOfficeTextCounts {
  long long fallbacks = 0;
  long long rendered = 0;
};
LibreOfficeTextCounts LibreOfficeTextStatistics();

}  // namespace orv::host
