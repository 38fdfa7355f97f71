#pragma once

// A workbook open in a LibreOffice office: the loaded document, its number formats as codes
// our engine renders, and the save that stores it in its own format and moves it into place.

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/atomic_file.h"
#include "host/object_model.h"
#include "numfmt/number_format.h"

namespace orv::host {

class LibreOfficeProcess;
class LibreOfficeWorksheet;

class LibreOfficeWorkbook : public Workbook {
 public:
  // A number format of the document as our engine sees it.
  struct Format {
    std::string code;                         // the en-US code
    const numfmt::NumberFormat* compiled = nullptr;  // null: our engine refuses the code
    bool logical = false;                     // LibreOffice's boolean format
    bool calendar = false;                    // shows a day of the calendar
  };

  // Loads `path` hidden; throws HostError naming the file and the reason.
  LibreOfficeWorkbook(const std::string& path, const HostOptions& options,
                      std::shared_ptr<LibreOfficeProcess> office);
  ~LibreOfficeWorkbook() override;

  const std::string& FullName() const override { return path_; }
  std::vector<Worksheet*> Worksheets() override;
  Worksheet& ActiveSheet() override;
  void Save() override;
  // Closes the document in the office; the workbook is unusable afterwards.
  void Close();

  const Format& FormatOf(int key);
  // The key of `code` in the document's formats, added when it is new. Throws HostError when
  // LibreOffice refuses the code.
  int KeyOf(std::string_view code);
  const numfmt::RenderContext& renderContext() const { return context_; }
  // The serial our engine renders for a date cell's value: days from the date system's own
  // start. LibreOffice counts from its null date (added here when it is not 1899-12-30 or
  // 1904-01-01); an OpenDocument date before 1900-03-01 is a calendar day, which the 1900
  // system, counting a 29 February 1900, numbers one lower.
  double DateSerial(double value, const Format& format) const;
  numfmt::FormatCache& formats() { return cache_; }
  const css::uno::Reference<css::sheet::XSpreadsheetDocument>& document() const { return doc_; }
  LibreOfficeProcess& office() const { return *office_; }
  // Runs an exchange with the office for this workbook, under the office's watchdog.
  void Call(const std::function<void()>& call);

 private:
  void Load(const rtl::OUString& url);
  void RefuseAnotherFormat();
  void CheckCopy(const std::filesystem::path& copy);
  void ReadDateSystem();

  std::string path_;
  OpenedFile opened_;  // noted before the office reads the file
  HostOptions options_;
  std::shared_ptr<LibreOfficeProcess> office_;
  css::uno::Reference<css::sheet::XSpreadsheetDocument> doc_;
  css::uno::Reference<css::frame::XModel> model_;
  css::uno::Reference<css::util::XNumberFormats> numberFormats_;
  std::string filterName_;
  numfmt::RenderContext context_;
  double dateShift_ = 0;
  bool calendarDays_ = false;  // values below 61 are calendar days, not the 1900 system's
  numfmt::FormatCache cache_;
  std::unordered_map<int, Format> formatsByKey_;
  std::map<std::string, int, std::less<>> keysByCode_;
  std::vector<std::unique_ptr<LibreOfficeWorksheet>> sheets_;
  int activeIndex_ = 0;
};

}  // namespace orv::host
