#pragma once

// A workbook of the built-in host: the package it was read from, its parts as read, and the
// save that writes back the parts that changed.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/object_model.h"
#include "host/progress_ticker.h"
#include "numfmt/number_format.h"

namespace orv::host {

class BuiltinWorksheet;
class ContentTypes;
class Package;
class Relationships;
class SharedStrings;
class Styles;

class BuiltinWorkbook : public Workbook {
 public:
  // Opens and reads the workbook at `path`; throws HostError naming the file and the reason.
  BuiltinWorkbook(const std::string& path, const HostOptions& options);
  ~BuiltinWorkbook() override;

  const std::string& FullName() const override { return path_; }
  std::vector<Worksheet*> Worksheets() override;
  Worksheet& ActiveSheet() override;
  void Save() override;

  Styles& styles() { return *styles_; }
  const HostOptions& options() const { return options_; }
  // Where the file's long loops report how far they have gone.
  ProgressTicker& ticker() { return ticker_; }
  // The worksheet's place among the workbook's worksheets (from 0) and their number.
  std::pair<int, int> PlaceOf(const BuiltinWorksheet& sheet) const;
  const numfmt::RenderContext& renderContext() const { return context_; }

 private:
  struct Sheet {
    std::string name;
    std::string partName;
    std::unique_ptr<BuiltinWorksheet> worksheet;  // null for chart, dialog and macro sheets
  };
  void ReadWorkbookPart();

  std::string path_;
  HostOptions options_;
  ProgressTicker ticker_{options_.progress};
  numfmt::RenderContext context_;
  std::unique_ptr<Package> package_;
  std::unique_ptr<ContentTypes> contentTypes_;
  std::unique_ptr<Relationships> workbookRels_;
  std::unique_ptr<SharedStrings> strings_;
  std::unique_ptr<Styles> styles_;
  std::string workbookPart_;
  bool strict_ = false;
  int activeTab_ = 0;
  std::vector<Sheet> sheets_;
};

}  // namespace orv::host
