#include "host/package_saver.h"

#include "host/package.h"
#include "host/package_error.h"

namespace orv::host {

PackageSaver::PackageSaver(Package& package, const HostOptions& options)
    : package_(package), options_(options) {}

void PackageSaver::Save(const std::vector<WorksheetPart*>&, Styles&, ContentTypes&,
                        Relationships&, const std::string&, bool) {
  throw SaveError(package_.path(), "saving is not available yet.");
}

}  // namespace orv::host
