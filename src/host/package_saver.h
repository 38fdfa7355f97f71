#pragma once

// Writes a workbook back to its file: the changed parts serialised anew, every other entry
// copied with its compressed bytes, into a temporary file beside the original that is then
// renamed over it.

#include <string>
#include <vector>

#include "host/object_model.h"

namespace orv::host {

class ContentTypes;
class Package;
class ProgressTicker;
class Relationships;
class Styles;
class WorksheetPart;

class PackageSaver {
 public:
  // `ticker` (when given) hears how far a rewritten worksheet has been written.
  PackageSaver(Package& package, const HostOptions& options, ProgressTicker* ticker = nullptr);

  // Saves; throws HostError (the file untouched, no temporary file left) on any failure.
  void Save(const std::vector<WorksheetPart*>& sheets, Styles& styles, ContentTypes& types,
            Relationships& workbookRels, const std::string& workbookPart, bool strict);

 private:
  Package& package_;
  const HostOptions& options_;
  ProgressTicker* ticker_;
};

}  // namespace orv::host
