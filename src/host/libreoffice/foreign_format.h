#pragma once

// Which host a workbook file needs, told by its content, never by its name: Office Open XML
// packages are the built-in host's; legacy binary workbooks (BIFF in a compound document),
// binary workbooks (.xlsb) and OpenDocument spreadsheets go to LibreOffice.

#include <string>

namespace orv::host {

enum class ForeignFormat {
  None,           // anything else: the built-in host opens it, or says why it cannot
  Biff,           // .xls/.xlt: a compound document with a Workbook or Book stream
  Biff2,          // a worksheet of the binary formats before BIFF5, a bare record stream:
  Biff3,          // LibreOffice reads these three but cannot write them
  Biff4,
  EncryptedBiff,  // the same, with its records encrypted under a password
  Xlsb,           // a zip package whose main part is a binary workbook
  OpenDocument,   // .ods/.ots (zip) or a flat .fods
};

// Examines the first bytes (and for a zip its mimetype entry and content types) of `path`.
// Never throws: a file that cannot be read is None, and the built-in host reports it.
ForeignFormat DetectForeignFormat(const std::string& path);

// What a person calls the format ("an Excel 4.0 worksheet (BIFF4)"), for messages; "" for None.
std::string ForeignFormatName(ForeignFormat format);

}  // namespace orv::host
