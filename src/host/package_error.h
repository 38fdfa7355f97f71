#pragma once

#include <string>
#include <string_view>

#include "host/object_model.h"

namespace orv::host {

// The error of a workbook that cannot be read: names the file, the part (when one is involved)
// and the reason.
inline HostError ReadError(const std::string& file, std::string_view part,
                           std::string_view reason) {
  std::string message = "Cannot open \"" + file + "\": ";
  if (!part.empty()) message += "part " + std::string(part) + ": ";
  message += reason;
  return HostError(message, file, std::string(part));
}

// The error of a save that did not happen; the file on disk is as it was.
inline HostError SaveError(const std::string& file, std::string_view reason) {
  return HostError("Cannot save \"" + file + "\": " + std::string(reason) +
                       " The file on disk was left as it was.",
                   file);
}

}  // namespace orv::host
