#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "cli/cell_output.h"
#include "cli/commands.h"
#include "cli/path_arguments.h"
#include "convert/is_date_text.h"
#include "host/libreoffice/routing_application.h"
#include "host/object_model.h"
#include "numfmt/locale.h"

namespace orv::cli {

namespace {

constexpr const char* kShowUsage =
    "usage: orvandel-cli show [--locale NAME] [--extension EXT] PATH...\n"
    "Prints every non-empty cell of every worksheet as the built-in host shows it, one line each:\n"
    "FILE<TAB>SHEET<TAB>ADDRESS<TAB>TEXT<TAB>yes|no, the last field saying whether the text reads\n"
    "as a date in the locale. Tab, newline, carriage return and backslash in a field are written\n"
    "as \\t, \\n, \\r and \\\\. --locale takes a name like en_US or en_GB (default: the "
    "system's).\n"
    "A folder stands for the workbooks `orvandel-cli list --extension EXT` finds in it.\n"
    "A file that cannot be read gets FILE<TAB>error<TAB>MESSAGE on the error stream.\n"
    "Exit status: 0 every file was read, 1 some file failed, 2 usage error.\n";

// Writes the listing of one workbook to standard output; throws HostError when it cannot be
// read (before anything of it is written: the host reads the whole workbook on opening).
void ListWorkbook(const std::string& file, const numfmt::Locale& locale,
                  const convert::DateTextReader& dates) {
  host::HostOptions options;
  options.locale = locale;
  auto app = host::CreateHostApplication(options);
  host::Workbook& book = app->Workbooks().Open(file);
  std::string out;
  const auto flush = [&out] {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  };
  const std::string fileField = Escaped(file);
  for (host::Worksheet* sheet : book.Worksheets()) {
    const std::string sheetField = Escaped(sheet->Name());
    const host::Range used = sheet->UsedRange();
    sheet->ForEachValueCell(1, 1, used.Row() + used.RowCount() - 1,
                            used.Column() + used.ColumnCount() - 1, [&](int row, int column) {
                              const std::string text = sheet->CellText(row, column);
                              if (text.empty()) return;
                              out += fileField;
                              out += '\t';
                              out += sheetField;
                              out += '\t';
                              out += CellAddress(row, column);
                              out += '\t';
                              AppendEscaped(out, text);
                              const bool date =
                                  dates.IsDate(text, sheet->CellTextNames(row, column));
                              out += date ? "\tyes\n" : "\tno\n";
                              if (out.size() > (std::size_t{1} << 16)) flush();
                            });
  }
  flush();
  app->Quit();
}

}  // namespace

int RunShow(const std::vector<std::string>& args) {
  std::optional<numfmt::Locale> locale;
  std::vector<std::string> files;
  std::string extension(filelist::kDefaultExtension);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string error;
    if (arg == "--help" || arg == "-h") {
      std::cout << kShowUsage;
      return kExitOk;
    }
    if (TakeExtensionOption(args, i, extension, error)) {
      if (!error.empty()) {
        std::cerr << "orvandel-cli show: " << error << "\n" << kShowUsage;
        return kExitUsage;
      }
    } else if (arg == "--locale" || arg.rfind("--locale=", 0) == 0) {
      std::string name;
      if (arg == "--locale") {
        if (i + 1 == args.size()) {
          std::cerr << "orvandel-cli show: --locale needs a name\n" << kShowUsage;
          return kExitUsage;
        }
        name = args[++i];
      } else {
        name = arg.substr(9);
      }
      locale = numfmt::Locale::FromName(name);
      if (!locale) {
        std::cerr << "orvandel-cli show: unknown locale '" << name
                  << "'; known: " << numfmt::Locale::KnownNames() << "\n";
        return kExitUsage;
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      std::cerr << "orvandel-cli show: unknown option '" << arg << "'\n" << kShowUsage;
      return kExitUsage;
    } else if (arg == "--") {
      files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::cerr << kShowUsage;
    return kExitUsage;
  }
  if (!locale) locale = numfmt::Locale::FromSystem();
  const convert::DateTextReader dates(*locale);
  int status = kExitOk;
  files = ListedPaths(files, extension, [&](const filelist::FolderListingError& e) {
    std::cerr << Escaped(e.folder()) << "\terror\t" << Escaped(e.what()) << "\n";
    status = kExitFailed;
  });
  for (const std::string& file : files) {
    try {
      ListWorkbook(file, *locale, dates);
    } catch (const std::exception& e) {
      std::fflush(stdout);
      std::cerr << Escaped(file) << "\terror\t" << Escaped(e.what()) << "\n";
      status = kExitFailed;
    }
  }
  std::fflush(stdout);
  return status;
}

}  // namespace orv::cli
