#pragma once

// What a path holds before it is opened as a zip: refuses, with the reason, what is plainly not
// an openable workbook (missing, a folder, a lock file, empty, a legacy or encrypted compound
// document, a picture, a text or HTML file: each named for what it is).

#include <string>

namespace orv::host {

class FileKind {
 public:
  // Examines `path`; throws HostError naming the file and the reason when it cannot be a
  // workbook package.
  static FileKind Examine(const std::string& path);

  // The file begins with a zip signature.
  bool looksLikeZip() const { return zip_; }

 private:
  bool zip_ = false;
};

}  // namespace orv::host
