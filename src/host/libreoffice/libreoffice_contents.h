#pragma once

// Every cell's content of a document loaded in the office (value, type, formula, error), for
// checking a copy the office saved against the document it was saved from: a conversion
// changes number formats only, so any other difference is the office's doing.

#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <string>
#include <vector>

#include "host/libreoffice/stored_results.h"
#include "host/libreoffice/uno_names.h"

namespace orv::host {

struct OfficeCell {
  enum class Kind : char { Number, Text, Error };
  int row = 0;     // from 1
  int column = 0;  // from 1
  Kind kind = Kind::Number;
  double number = 0;
  std::string text;
  std::string formula;  // "" for a constant
  int error = 0;        // the office's error code of an error result
};

struct OfficeSheet {
  std::string name;
  std::vector<OfficeCell> cells;  // by row, then column
};

using OfficeContents = std::vector<OfficeSheet>;

// Reads every sheet with bulk calls (the content cells' ranges, their data and formula
// arrays); errors are asked cell by cell. Throws what the office throws.
OfficeContents ReadOfficeContents(const Reference<css::sheet::XSpreadsheetDocument>& document);

// Up to `limit` differences of `copy` from `loaded`, each as "Sheet!B2 (42 becomes #NAME?)",
// in sheet order, then row, then column; none when they agree. Results of formulas may differ
// where the workbook holds a volatile function (NOW, TODAY, RAND, ...), which the office
// computes anew at every load: their formulas must still agree.
std::vector<std::string> ContentDifferences(const OfficeContents& loaded,
                                            const OfficeContents& copy, std::size_t limit);

// Up to `limit` formula cells whose result as loaded is not the one the file stores (`stored`,
// from ReadStoredResults), as "Sheet!B2 (stored 42, LibreOffice has #NAME?)". Formulas with a
// volatile function are not compared, and where the workbook has one, numbers may differ
// (not their kind).
std::vector<std::string> StoredResultDifferences(const OfficeContents& loaded,
                                                 const std::vector<StoredSheet>& stored,
                                                 std::size_t limit);

}  // namespace orv::host
