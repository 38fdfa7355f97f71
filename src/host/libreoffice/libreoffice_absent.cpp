// The LibreOffice host in a build without LibreOffice's UNO SDK: never installed.

#include "host/libreoffice/libreoffice_host.h"

namespace orv::host {

class LibreOfficeProcess {};

bool LibreOfficeInstalled() { return false; }

std::string LibreOfficeInstallHint() {
  return "install LibreOffice Calc (Debian packages libreoffice-calc-nogui and libreoffice-dev) "
         "and rebuild the program";
}

std::shared_ptr<LibreOfficeProcess> StartLibreOffice(HostProgress*) {
  throw HostError("This build has no LibreOffice host: " + LibreOfficeInstallHint());
}

std::unique_ptr<Application> CreateLibreOfficeApplication(const HostOptions&,
                                                          std::shared_ptr<LibreOfficeProcess>) {
  throw HostError("This build has no LibreOffice host: " + LibreOfficeInstallHint());
}

LibreOfficeTextCounts LibreOfficeTextStatistics() { return {}; }

}  // namespace orv::host
