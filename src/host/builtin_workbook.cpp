#include "host/builtin_workbook.h"

#include <algorithm>

#include "host/builtin_worksheet.h"
#include "host/content_types.h"
#include "host/package.h"
#include "host/package_error.h"
#include "host/package_saver.h"
#include "host/relationships.h"
#include "host/shared_strings.h"
#include "host/styles.h"
#include "host/worksheet_part.h"
#include "host/xml_part.h"

namespace orv::host {

BuiltinWorkbook::BuiltinWorkbook(const std::string& path, const HostOptions& options)
    : path_(path), options_(options) {
  context_.locale = &options_.locale;
  package_ = Package::Open(path);
  if (package_->Find("/mimetype") != nullptr) {
    const std::string mimetype = package_->Read("/mimetype");
    if (mimetype.rfind("application/vnd.oasis.opendocument", 0) == 0) {
      throw ReadError(path, {},
                      "this is an OpenDocument file (" + mimetype +
                          "), not an Office Open XML workbook; save it as .xlsx first");
    }
  }
  contentTypes_ = std::make_unique<ContentTypes>(*package_);
  const Relationships packageRels(*package_, "/");
  const Relationships::Item* main = packageRels.FindType("officeDocument");
  if (main == nullptr || main->partName.empty()) {
    throw ReadError(path, packageRels.partName(), "the package names no main document");
  }
  workbookPart_ = main->partName;
  strict_ = main->type.rfind(std::string(ooxml::kDocRels.strict), 0) == 0;
  const std::string type = contentTypes_->TypeOf(workbookPart_);
  if (type == ooxml::kBinaryWorkbookType) {
    throw ReadError(path, {},
                    "this is a binary workbook (.xlsb), which cannot be changed here; save it as "
                    ".xlsx first");
  }
  if (std::find(std::begin(ooxml::kWorkbookTypes), std::end(ooxml::kWorkbookTypes), type) ==
      std::end(ooxml::kWorkbookTypes)) {
    throw ReadError(path, workbookPart_,
                    "the main document has the content type \"" + type +
                        "\", not that of a spreadsheet workbook");
  }
  ReadWorkbookPart();
}

BuiltinWorkbook::~BuiltinWorkbook() = default;

void BuiltinWorkbook::ReadWorkbookPart() {
  if (package_->Find(workbookPart_) == nullptr) {
    throw ReadError(path_, workbookPart_, "the part is missing (named by /_rels/.rels)");
  }
  const std::string bytes = package_->Read(workbookPart_);
  pugi::xml_document doc;
  XmlPart::Load(doc, bytes.data(), bytes.size(), path_, workbookPart_);
  const pugi::xml_node root = doc.document_element();
  if (!XmlPart::Is(root, ooxml::kMain, "workbook")) {
    throw ReadError(path_, workbookPart_, "the root element is not <workbook>");
  }
  const pugi::xml_node properties = XmlPart::Child(root, ooxml::kMain, "workbookPr");
  context_.dateSystem = properties.attribute("date1904").as_bool(false)
                            ? numfmt::DateSystem::Date1904
                            : numfmt::DateSystem::Date1900;
  const pugi::xml_node view =
      XmlPart::Child(XmlPart::Child(root, ooxml::kMain, "bookViews"), ooxml::kMain, "workbookView");
  activeTab_ = view.attribute("activeTab").as_int(0);

  workbookRels_ = std::make_unique<Relationships>(*package_, workbookPart_);
  const auto required = [&](const Relationships::Item* item) {
    if (item != nullptr && !item->partName.empty() && package_->Find(item->partName) == nullptr) {
      throw ReadError(path_, item->partName,
                      "the part is missing (named by " + workbookRels_->partName() + ")");
    }
    return item != nullptr && !item->partName.empty();
  };
  // A shared-string table or styles part that a relationship names but the package lacks
  // (left behind by tools that delete parts): read as if the relationship were not there.
  const auto present = [&](const Relationships::Item* item) {
    return item != nullptr && !item->partName.empty() &&
           package_->Find(item->partName) != nullptr;
  };
  const Relationships::Item* stringsRel = workbookRels_->FindType("sharedStrings");
  strings_ = present(stringsRel) ? std::make_unique<SharedStrings>(*package_, stringsRel->partName)
                                 : std::make_unique<SharedStrings>();
  const Relationships::Item* stylesRel = workbookRels_->FindType("styles");
  styles_ = std::make_unique<Styles>(*package_, present(stylesRel) ? stylesRel->partName : "",
                                     options_.locale, strict_);

  const pugi::xml_node sheets = XmlPart::Child(root, ooxml::kMain, "sheets");
  // Each sheet's reading gets an equal share of the reading phase.
  int sheetCount = 0;
  for (pugi::xml_node node = sheets.first_child(); node; node = node.next_sibling()) {
    if (XmlPart::Is(node, ooxml::kMain, "sheet")) ++sheetCount;
  }
  for (pugi::xml_node node = sheets.first_child(); node; node = node.next_sibling()) {
    if (!XmlPart::Is(node, ooxml::kMain, "sheet")) continue;
    const double share = kReadEnd / sheetCount;
    ticker_.Phase(share * static_cast<double>(sheets_.size()),
                  share * static_cast<double>(sheets_.size() + 1));
    Sheet sheet;
    sheet.name = node.attribute("name").value();
    const std::string id = XmlPart::Attribute(node, ooxml::kDocRels, "id").value();
    if (id.empty()) {
      // Module and dialog sheets of old producers: a tab with no part, and no worksheet.
      sheets_.push_back(std::move(sheet));
      continue;
    }
    const Relationships::Item* rel = workbookRels_->FindId(id);
    if (rel == nullptr) {
      throw ReadError(path_, workbookPart_,
                      "sheet \"" + sheet.name + "\" refers to relationship \"" + id + "\", which " +
                          workbookRels_->partName() + " does not have");
    }
    required(rel);
    sheet.partName = rel->partName;
    const std::string partType = contentTypes_->TypeOf(rel->partName);
    if (ooxml::IsRelType(rel->type, "worksheet") &&
        (partType == ooxml::kWorksheetType || partType.empty())) {
      auto part =
          std::make_unique<WorksheetPart>(*package_, rel->partName, *strings_, context_.dateSystem,
                                          options_.keptSheetTextLimit, options_.readThreads,
                                          &ticker_);
      sheet.worksheet = std::make_unique<BuiltinWorksheet>(*this, sheet.name, std::move(part));
    }
    sheets_.push_back(std::move(sheet));
  }
  if (activeTab_ < 0 || activeTab_ >= static_cast<int>(sheets_.size())) activeTab_ = 0;
}

std::vector<Worksheet*> BuiltinWorkbook::Worksheets() {
  std::vector<Worksheet*> result;
  for (Sheet& sheet : sheets_) {
    if (sheet.worksheet) result.push_back(sheet.worksheet.get());
  }
  return result;
}

Worksheet& BuiltinWorkbook::ActiveSheet() {
  if (sheets_.empty()) throw HostError("The workbook \"" + path_ + "\" has no sheets", path_);
  Sheet& sheet = sheets_[static_cast<std::size_t>(activeTab_)];
  if (!sheet.worksheet) {
    throw HostError("The active sheet \"" + sheet.name + "\" of \"" + path_ +
                        "\" is not a worksheet (a chart, dialog or macro sheet)",
                    path_, sheet.partName);
  }
  return *sheet.worksheet;
}

std::pair<int, int> BuiltinWorkbook::PlaceOf(const BuiltinWorksheet& sheet) const {
  int place = 0, count = 0;
  for (const Sheet& s : sheets_) {
    if (!s.worksheet) continue;
    if (s.worksheet.get() == &sheet) place = count;
    ++count;
  }
  return {place, count};
}

void BuiltinWorkbook::Save() {
  ticker_.Phase(kVisitEnd, 1);
  PackageSaver saver(*package_, options_, &ticker_);
  std::vector<WorksheetPart*> parts;
  for (Sheet& sheet : sheets_) {
    if (sheet.worksheet) parts.push_back(&sheet.worksheet->part());
  }
  saver.Save(parts, *styles_, *contentTypes_, *workbookRels_, workbookPart_, strict_);
}

}  // namespace orv::host
