#include "host/libreoffice/libreoffice_workbook.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/util/Date.hpp>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>
#include <osl/file.hxx>

#include "host/atomic_file.h"
#include "host/libreoffice/foreign_format.h"
#include "host/libreoffice/libreoffice_contents.h"
#include "host/libreoffice/libreoffice_process.h"
#include "host/libreoffice/uno_names.h"
#include "host/libreoffice/libreoffice_worksheet.h"
#include "host/libreoffice/office_format_code.h"
#include "host/package_error.h"

namespace orv::host {

using css::beans::PropertyValue;

namespace {

css::lang::Locale EnglishUS() { return css::lang::Locale("en", "US", ""); }

PropertyValue Property(const char* name, const Any& value) {
  PropertyValue p;
  p.Name = rtl::OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

Sequence<PropertyValue> Properties(std::initializer_list<PropertyValue> list) {
  const std::vector<PropertyValue> values(list);
  return Sequence<PropertyValue>(values.data(), static_cast<sal_Int32>(values.size()));
}

rtl::OUString FileUrl(const std::string& path) {
  const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  rtl::OUString url;
  if (osl::FileBase::getFileURLFromSystemPath(ToOUString(absolute), url) != osl::FileBase::E_None) {
    throw ReadError(path, {}, "the path cannot be given to LibreOffice as a file URL");
  }
  return url;
}

// Days from 1899-12-30 to a date of the proleptic Gregorian calendar.
long DaysFrom1899(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long civil = static_cast<long>(era) * 146097 + doe - 719468;  // days from 1970-01-01
  return civil + 25569;
}

}  // namespace

LibreOfficeWorkbook::LibreOfficeWorkbook(const std::string& path, const HostOptions& options,
                                         std::shared_ptr<LibreOfficeProcess> office)
    : path_(path), opened_(path), options_(options), office_(std::move(office)) {
  context_.locale = &options_.locale;
  const rtl::OUString url = FileUrl(path);
  try {
    Call([&] { Load(url); });
  } catch (const css::uno::Exception& e) {
    Close();
    throw ReadError(path, {}, "LibreOffice could not open it: " + UnoMessage(e));
  } catch (...) {
    Close();
    throw;
  }
  if (filterName_.empty()) {
    Close();
    throw ReadError(path, {}, "LibreOffice opened it without naming its file format");
  }
  RefuseAnotherFormat();
}

void LibreOfficeWorkbook::Load(const rtl::OUString& url) {
  const std::string& path = path_;
  {
    const Sequence<PropertyValue> args = Properties({
        Property("Hidden", Any(true)),
        Property("ReadOnly", Any(false)),
        Property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        Property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
    });
    const Reference<css::frame::XComponentLoader> loader(office_->desktop(), UNO_QUERY_THROW);
    const Reference<css::lang::XComponent> component =
        loader->loadComponentFromURL(url, "_blank", 0, args);
    doc_.set(component, UNO_QUERY);
    if (!doc_.is()) {
      if (component.is()) {
        Reference<css::util::XCloseable>(component, UNO_QUERY_THROW)->close(true);
        throw ReadError(path, {}, "LibreOffice opened it, but it is not a spreadsheet");
      }
      throw ReadError(path, {},
                      "LibreOffice could not open it (damaged, password-protected or not a "
                      "workbook)");
    }
    model_.set(doc_, UNO_QUERY_THROW);
    for (const PropertyValue& arg : model_->getArgs()) {
      if (arg.Name == "FilterName") {
        rtl::OUString name;
        arg.Value >>= name;
        filterName_ = ToUtf8(name);
      }
    }
    numberFormats_ =
        Reference<css::util::XNumberFormatsSupplier>(doc_, UNO_QUERY_THROW)->getNumberFormats();
    ReadDateSystem();

    const Reference<css::container::XIndexAccess> sheets(doc_->getSheets(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
      Reference<css::sheet::XSpreadsheet> sheet(sheets->getByIndex(i), UNO_QUERY_THROW);
      const std::string name = ToUtf8(Reference<css::container::XNamed>(sheet, UNO_QUERY_THROW)->getName());
      sheets_.push_back(std::make_unique<LibreOfficeWorksheet>(*this, name, sheet));
    }
    const Reference<css::sheet::XSpreadsheetView> view(model_->getCurrentController(), UNO_QUERY);
    if (view.is()) {
      const std::string active = ToUtf8(
          Reference<css::container::XNamed>(view->getActiveSheet(), UNO_QUERY_THROW)->getName());
      for (std::size_t i = 0; i < sheets_.size(); ++i) {
        if (sheets_[i]->Name() == active) activeIndex_ = static_cast<int>(i);
      }
    }
  }
}

// The office falls back on other import filters when its own format's filter cannot read a
// file: a damaged .xls comes in through the text import, and saving it would write the text
// export over the workbook. Only a file the office read through a filter of the format its
// content names is saved (with that same filter).
void LibreOfficeWorkbook::RefuseAnotherFormat() {
  const ForeignFormat format = DetectForeignFormat(path_);
  std::vector<std::string_view> filters;
  switch (format) {
    case ForeignFormat::Biff:
      filters = {"MS Excel 97", "MS Excel 95", "MS Excel 5.0/95"};
      break;
    case ForeignFormat::OpenDocument:
      filters = {"calc8", "OpenDocument Spreadsheet Flat", "StarOffice XML (Calc)"};
      break;
    default:
      filters = {"Calc MS Excel 2007"};
      break;
  }
  for (std::string_view filter : filters) {
    if (filterName_.rfind(filter, 0) == 0) return;
  }
  const std::string expected =
      format == ForeignFormat::None ? "an Office Open XML workbook" : ForeignFormatName(format);
  Close();
  throw ReadError(path_, {},
                  "LibreOffice could read it only as \"" + filterName_ + "\", not as " +
                      expected +
                      " as its first bytes say it is, so it is damaged or not what it seems; "
                      "it is left as it is");
}

void LibreOfficeWorkbook::Call(const std::function<void()>& call) {
  office_->Call(call, options_.progress, options_.officeTimeoutSeconds, path_);
}

LibreOfficeWorkbook::~LibreOfficeWorkbook() { Close(); }

void LibreOfficeWorkbook::Close() {
  sheets_.clear();
  numberFormats_.clear();
  model_.clear();
  if (doc_.is() && office_->Alive()) {
    try {
      Call([this] {
        try {
          Reference<css::util::XCloseable>(doc_, UNO_QUERY_THROW)->close(true);
        } catch (const css::uno::Exception&) {
          // An office that has gone away has closed it already.
        }
      });
    } catch (const HostError&) {
      // A hung office was killed: that closed it.
    }
  }
  doc_.clear();
}

void LibreOfficeWorkbook::ReadDateSystem() {
  css::util::Date nullDate(30, 12, 1899);
  Reference<css::beans::XPropertySet>(doc_, UNO_QUERY_THROW)->getPropertyValue("NullDate") >>=
      nullDate;
  const long days = DaysFrom1899(nullDate.Year, nullDate.Month, nullDate.Day);
  if (days == DaysFrom1899(1904, 1, 1)) {
    context_.dateSystem = numfmt::DateSystem::Date1904;
  } else {
    dateShift_ = static_cast<double>(days);
    // The legacy filters read and write the 1900 system's serials as they are in the file.
    calendarDays_ = filterName_.rfind("MS Excel", 0) != 0;
  }
}

double LibreOfficeWorkbook::DateSerial(double value, const Format& format) const {
  const double serial = value + dateShift_;
  return calendarDays_ && format.calendar && serial >= 1 && serial < 61 ? serial - 1 : serial;
}

std::vector<Worksheet*> LibreOfficeWorkbook::Worksheets() {
  std::vector<Worksheet*> result;
  for (const auto& sheet : sheets_) result.push_back(sheet.get());
  return result;
}

Worksheet& LibreOfficeWorkbook::ActiveSheet() {
  if (sheets_.empty()) throw HostError("The workbook has no sheets", path_);
  return *sheets_[static_cast<std::size_t>(activeIndex_)];
}

const LibreOfficeWorkbook::Format& LibreOfficeWorkbook::FormatOf(int key) {
  auto found = formatsByKey_.find(key);
  if (found != formatsByKey_.end()) return found->second;
  Format format;
  try {
    Call([&] {
    const Reference<css::beans::XPropertySet> properties = numberFormats_->getByKey(key);
    rtl::OUString code;
    properties->getPropertyValue("FormatString") >>= code;
    css::lang::Locale locale;
    properties->getPropertyValue("Locale") >>= locale;
    sal_Int16 type = 0;
    properties->getPropertyValue("Type") >>= type;
    format.logical = (type & css::util::NumberFormat::LOGICAL) != 0;
    if (!locale.Language.isEmpty() && locale.Language != "en") {
      // A code of another language uses that language's keywords; LibreOffice translates it.
      const sal_Int32 english = numberFormats_->addNewConverted(code, locale, EnglishUS());
      numberFormats_->getByKey(english)->getPropertyValue("FormatString") >>= code;
    }
    format.code = ExcelFormOfOfficeCode(ToUtf8(code));
    format.calendar = ShowsCalendarDay(format.code);
    });
  } catch (const css::uno::Exception& e) {
    throw HostError("LibreOffice could not describe a number format of \"" + path_ +
                        "\": " + UnoMessage(e),
                    path_);
  }
  try {
    format.compiled = format.logical ? &cache_.Get("General") : &cache_.Get(format.code);
  } catch (const numfmt::FormatError&) {
    format.compiled = nullptr;
  }
  return formatsByKey_.emplace(key, std::move(format)).first->second;
}

int LibreOfficeWorkbook::KeyOf(std::string_view code) {
  auto found = keysByCode_.find(code);
  if (found != keysByCode_.end()) return found->second;
  const rtl::OUString text = ToOUString(code);
  sal_Int32 key = -1;
  try {
    Call([&] {
      key = numberFormats_->queryKey(text, EnglishUS(), false);
      if (key < 0) key = numberFormats_->addNew(text, EnglishUS());
    });
  } catch (const css::uno::Exception& e) {
    throw HostError("Unable to set the NumberFormat property of the Range class: LibreOffice "
                    "refuses the format \"" + std::string(code) + "\" (" + UnoMessage(e) + ")",
                    path_);
  }
  keysByCode_.emplace(std::string(code), key);
  return key;
}

void LibreOfficeWorkbook::Save() {
  if (!doc_.is()) throw HostError("The workbook is closed", path_);
  // A file in which no cell got a new format is not written at all.
  if (std::none_of(sheets_.begin(), sheets_.end(),
                   [](const auto& sheet) { return sheet->HasChanges(); })) {
    return;
  }
  // Before the office's copy is made and compared with the file: a file another program
  // changed is not ours to save (Replace checks again right before the rename).
  AtomicFile::CheckReplaceable(path_, &opened_);
  // LibreOffice writes the file in the office's own folder; the bytes then replace the original
  // atomically, with its permissions, as any save does.
  // Instances on several threads may share the office, and so its folder.
  static std::atomic<int> saves{0};
  const std::filesystem::path scratch =
      office_->scratch() / (std::to_string(++saves) + std::filesystem::path(path_).extension().string());
  try {
    Call([&] {
      for (const auto& sheet : sheets_) sheet->Flush();
      const Reference<css::frame::XStorable> storable(doc_, UNO_QUERY_THROW);
      const Sequence<PropertyValue> args = Properties({
          Property("FilterName", Any(ToOUString(filterName_))),
          Property("Overwrite", Any(true)),
      });
      storable->storeToURL(FileUrl(scratch.string()), args);
    });
  } catch (const css::uno::Exception& e) {
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    throw SaveError(path_, "LibreOffice could not write it as " + filterName_ + " (" +
                               UnoMessage(e) + ").");
  } catch (const HostError& e) {
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    throw SaveError(path_, std::string(e.what()) + ".");
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    throw;
  }
  try {
    CheckCopy(scratch);
  } catch (const HostError& e) {
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    throw SaveError(path_, e.what());
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    throw;
  }
  std::string bytes;
  {
    std::ifstream in(scratch, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::error_code ec;
  std::filesystem::remove(scratch, ec);
  if (bytes.empty()) {
    throw SaveError(path_, "LibreOffice wrote nothing.");
  }
  std::function<void()> journaled;
  if (options_.journal != nullptr) journaled = options_.journal->BeforeReplace(path_, bytes);
  AtomicFile::Replace(path_, bytes, options_.failSaveAfterBytes, &opened_, journaled);
}

// The office may write a file other than the one it holds (a formula its writer cannot store,
// a result it computes anew): before the copy replaces the original it is read back in the
// office, and every cell's value, type and formula must be what the document held.
void LibreOfficeWorkbook::CheckCopy(const std::filesystem::path& copy) {
  std::vector<std::string> differences;
  bool refusedResults = false;
  try {
    Call([&] {
      const OfficeContents loaded = ReadOfficeContents(doc_);
      differences = StoredResultDifferences(loaded, ReadStoredResults(path_), 3);
      if (!differences.empty()) {
        refusedResults = true;
        return;
      }
      const Sequence<PropertyValue> args = Properties({
          Property("Hidden", Any(true)),
          Property("ReadOnly", Any(true)),
          Property("FilterName", Any(ToOUString(filterName_))),
          Property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
          Property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
      });
      const Reference<css::frame::XComponentLoader> loader(office_->desktop(), UNO_QUERY_THROW);
      const Reference<css::lang::XComponent> component =
          loader->loadComponentFromURL(FileUrl(copy.string()), "_blank", 0, args);
      const Reference<css::sheet::XSpreadsheetDocument> reread(component, UNO_QUERY);
      OfficeContents saved;
      bool read = false;
      if (reread.is()) {
        try {
          saved = ReadOfficeContents(reread);
          read = true;
        } catch (const css::uno::Exception&) {
          // Said below, once the copy is closed.
        }
      }
      if (component.is()) Reference<css::util::XCloseable>(component, UNO_QUERY_THROW)->close(true);
      if (!read) {
        differences.push_back("LibreOffice cannot read back the copy it wrote");
        return;
      }
      differences = ContentDifferences(loaded, saved, 3);
    });
  } catch (const css::uno::Exception& e) {
    throw HostError("LibreOffice could not read back the copy it wrote (" + UnoMessage(e) + ")",
                    path_);
  }
  if (differences.empty()) return;
  std::string list;
  for (const std::string& d : differences) list += (list.empty() ? "" : ", ") + d;
  if (refusedResults) {
    throw HostError("LibreOffice does not keep the results the file stores for its formulas: it "
                    "computes them anew (every formula of a .xls, and in any file a function it "
                    "lacks) and gets others, which saving would store: " + list + ".",
                    path_);
  }
  throw HostError("LibreOffice's copy would change more than number formats: " + list + ".",
                  path_);
}

}  // namespace orv::host
