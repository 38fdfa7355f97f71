// `orvandel-cli convert`: the conversion of "Start Changing" without a window, one file after
// another, each in a host instance of its own.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/builtin_host.h"
#include "batch/host_checks.h"
#include "batch/run_journal.h"
#include "cli/cell_output.h"
#include "cli/commands.h"
#include "cli/ordered_jobs.h"
#include "cli/path_arguments.h"
#include "convert/conversion_options.h"
#include "convert/date_format.h"
#include "convert/range_conversion.h"
#include "journal/journal.h"
#include "settings/journal_settings.h"
#include "settings/settings_store.h"

namespace orv::cli {
namespace {

constexpr std::string_view kHelp =
    "usage: orvandel-cli convert [--format CODE | --parts P1 P2 P3 P4 P5] [--text-dates]\n"
    "                            [--scope workbook|sheet] [--skip-first-row | --no-skip-first-row]\n"
    "                            [--dry-run] [--locale NAME] [--jobs N] [--extension EXT]\n"
    "                            PATH...\n"
    "\n"
    "Gives every cell whose displayed text reads as a date the chosen number format and saves\n"
    "each workbook in place, as \"Start Changing\" does.\n"
    "\n"
    "  --format CODE     the number-format code to give date cells\n"
    "  --parts P1..P5    the five pickers' values instead, e.g. dd - mm - yyyy or mmmm Space d , "
    "yyyy;\n"
    "                    parts: d dd ddd dddd m mm mmm mmmm yy yyyy; separators: Space - / | . ,\n"
    "  --text-dates      write the code led by an apostrophe (\"Create Text Dates\")\n"
    "  --scope S         workbook (every worksheet) or sheet (the active sheet)\n"
    "  --skip-first-row  leave the first row of each worksheet's used range as it is (\"Skip "
    "First\n"
    "                    Row\" ticked); --no-skip-first-row converts it too\n"
    "  --dry-run         list the cells that would change, in the format of `show`; write nothing\n"
    "  --locale NAME     the regional settings cells are displayed and read in (default: the "
    "system's)\n"
    "  --jobs N          convert N files at once, each in a host instance of its own (default: "
    "the\n"
    "                    number of cores); the lines still come in the order of the files\n"
    "  --extension EXT   a folder PATH stands for the files `list --extension EXT` finds in "
    "it\n"
    "                    (default xl*: the workbooks of its tree)\n"
    "\n"
    "Without --format, --parts, --text-dates, --scope or --[no-]skip-first-row the choices stored\n"
    "by the window apply, and without stored choices the window's defaults: formatted dates\n"
    "dd-mm-yyyy, entire workbook, first row skipped.\n"
    "A stored scope of \"Block of specific cells\" needs a person to mark the block: pass "
    "--scope.\n"
    "\n"
    "Output, one line per file: FILE<TAB>ok<TAB>N (N date cells given the format, also those that "
    "had it\n"
    "already, or that would be with --dry-run) or FILE<TAB>error<TAB>MESSAGE. A conversion that fails part of the way (a "
    "protected\n"
    "sheet) keeps and saves the cells changed before it, as the window does, and reports the "
    "error.\n"
    "Exit status: 0 every file succeeded, 1 some file failed, 2 usage error.\n";

struct UsageError {
  std::string message;
};

// The choices of one command line, fixed for the whole run.
class FixedChoices : public convert::ConversionOptions {
 public:
  convert::OutputMode Output() const override { return mode; }
  convert::PickerValues Pickers() const override { return pickers; }
  convert::Scope ApplyTo() const override { return scope; }
  bool SkipFirstRow() const override { return skipFirstRow; }

  bool skipFirstRow = true;
  convert::OutputMode mode = convert::OutputMode::Formatted;
  convert::PickerValues pickers = convert::DefaultPickerValues();
  convert::Scope scope = convert::Scope::Workbook;
};

// --format replaces the composed format: the whole code sits in the first picker, the others
// contribute nothing.
convert::PickerValues AsPickers(const std::string& code) { return {code, "", "", "", ""}; }

struct Request {
  FixedChoices choices;
  bool dryRun = false;
  unsigned jobs = 0;  // 0: the machine's cores
  numfmt::Locale locale;
  std::string extension{filelist::kDefaultExtension};
  std::vector<std::string> files;
};

Request Parse(const std::vector<std::string>& args) {
  std::optional<std::string> format;
  std::optional<convert::PickerValues> parts;
  std::optional<convert::Scope> scope;
  std::optional<bool> skipFirstRow;
  bool textDates = false;
  Request request;
  std::optional<numfmt::Locale> locale;

  size_t i = 0;
  auto value = [&](const std::string& option) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError{option + " needs a value"};
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string extensionError;
    if (TakeExtensionOption(args, i, request.extension, extensionError)) {
      if (!extensionError.empty()) throw UsageError{extensionError};
      continue;
    }
    if (a == "--") {
      ++i;
      break;
    }
    if (a.size() < 2 || a[0] != '-') break;
    if (a == "--format") {
      format = value(a);
    } else if (a == "--parts") {
      convert::PickerValues p;
      for (size_t k = 0; k < p.size(); ++k) {
        p[k] = value(a);
        const auto& items = convert::kPickers[k].items;
        if (std::find(items.begin(), items.end(), p[k]) == items.end()) {
          throw UsageError{"--parts: '" + p[k] + "' is not a value of picker " +
                           std::to_string(k + 1)};
        }
      }
      parts = p;
    } else if (a == "--text-dates") {
      textDates = true;
    } else if (a == "--scope") {
      const std::string& s = value(a);
      if (s == "workbook") {
        scope = convert::Scope::Workbook;
      } else if (s == "sheet") {
        scope = convert::Scope::ActiveSheet;
      } else {
        throw UsageError{"--scope takes workbook or sheet, not '" + s + "'"};
      }
    } else if (a == "--skip-first-row" || a == "--no-skip-first-row") {
      const bool skip = a == "--skip-first-row";
      if (skipFirstRow && *skipFirstRow != skip)
        throw UsageError{"--skip-first-row and --no-skip-first-row exclude each other"};
      skipFirstRow = skip;
    } else if (a == "--dry-run") {
      request.dryRun = true;
    } else if (a == "--jobs") {
      const std::string& n = value(a);
      unsigned jobs = 0;
      const auto parsed = std::from_chars(n.data(), n.data() + n.size(), jobs);
      if (parsed.ec != std::errc() || parsed.ptr != n.data() + n.size() || jobs == 0)
        throw UsageError{"--jobs takes a number of files at once (1 or more), not '" + n + "'"};
      request.jobs = jobs;
    } else if (a == "--locale") {
      const std::string& name = value(a);
      locale = numfmt::Locale::FromName(name);
      if (!locale)
        throw UsageError{"unknown locale '" + name + "'; known: " + numfmt::Locale::KnownNames()};
    } else {
      throw UsageError{"unknown option '" + a + "'"};
    }
  }
  request.files.assign(args.begin() + static_cast<std::ptrdiff_t>(std::min(i, args.size())),
                       args.end());
  if (request.files.empty()) throw UsageError{"no PATH given"};
  if (format && parts) throw UsageError{"--format and --parts exclude each other"};
  if (format && format->empty()) throw UsageError{"--format needs a code"};

  // What the command line leaves open comes from the window's stored choices.
  const settings::SettingsStore store;
  if (textDates) {
    request.choices.mode = convert::OutputMode::Text;
  } else {
    request.choices.mode = store.ReadNumber("Option", 1) == 1 ? convert::OutputMode::Formatted
                                                              : convert::OutputMode::Text;
  }
  if (scope) {
    request.choices.scope = *scope;
  } else {
    switch (store.ReadNumber("Type", 1)) {
      case 2:
        request.choices.scope = convert::Scope::ActiveSheet;
        break;
      case 3:
        throw UsageError{
            "the stored scope is \"Block of specific cells\", which needs a person; "
            "pass --scope workbook or --scope sheet"};
      default:
        request.choices.scope = convert::Scope::Workbook;
    }
  }
  // The window ticks the box only for the exact stored text "True".
  request.choices.skipFirstRow =
      skipFirstRow ? *skipFirstRow : store.Read("Skip First Row", "True") == "True";
  if (format) {
    request.choices.pickers = AsPickers(*format);
  } else if (parts) {
    request.choices.pickers = *parts;
  } else {
    for (size_t k = 0; k < convert::kPickers.size(); ++k) {
      const convert::PickerDef& picker = convert::kPickers[k];
      const std::string stored = store.Read(picker.settingsKey, picker.defaultValue);
      request.choices.pickers[k] = std::string(convert::RestorePickerValue(picker, stored));
    }
  }
  request.locale = locale ? *locale : numfmt::Locale::FromSystem();
  return request;
}

// Counts the date cells; in a dry run lists them instead of letting them change.
class CellCounter : public convert::ConversionObserver {
 public:
  CellCounter(const std::string& file, bool dryRun, std::ostream& out)
      : file_(file), dryRun_(dryRun), out_(out) {}
  bool WillChange(const host::Range& cell, std::string_view text, std::string_view) override {
    if (!dryRun_) return true;
    ++count;
    out_ << Escaped(file_) << '\t' << Escaped(cell.Worksheet().Name()) << '\t'
         << CellAddress(cell.Row(), cell.Column()) << '\t' << Escaped(text) << "\tyes\n";
    return false;
  }
  void Changed(const host::Range&, std::string_view, std::string_view) override { ++count; }

  int count = 0;

 private:
  const std::string& file_;
  bool dryRun_;
  std::ostream& out_;
};

// Converts one file in its own instance; the error message, or nothing on success.
std::optional<std::string> ConvertFile(const std::string& file, const Request& request,
                                       batch::HostProvider& hosts,
                                       const convert::DateTextReader& dates, CellCounter& counter) {
  std::unique_ptr<host::Application> app;
  try {
    app = batch::OpenWorkbookInNewHost(hosts, file);
  } catch (const std::exception& e) {
    return e.what();
  }
  std::optional<std::string> failure;
  try {
    host::Workbooks& books = app->Workbooks();
    host::Workbook& workbook = books(books.count());
    const convert::ConversionContext context{request.choices, dates, &counter};
    try {
      if (request.choices.scope == convert::Scope::ActiveSheet) {
        convert::ConvertActiveSheet(workbook, context);
      } else {
        convert::ConvertWorkbook(workbook, context);
      }
    } catch (const std::exception& e) {
      failure = e.what();  // what changed before stays and is saved, as in the window's run
    }
    if (!request.dryRun) workbook.Save();
  } catch (const std::exception& e) {
    if (!failure) failure = e.what();
  }
  try {
    app->Quit();
  } catch (const std::exception&) {
    // The instance is released below whatever it answers.
  }
  return failure;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kHelp;
    return kExitOk;
  }
  Request request;
  try {
    request = Parse(args);
  } catch (const UsageError& e) {
    std::cerr << "orvandel-cli convert: " << e.message << "\n"
              << kHelp.substr(0, kHelp.find("\n\n") + 1);
    return kExitUsage;
  }

  // A folder stands for the workbooks of its tree; one that cannot be listed gets its line.
  bool folderFailed = false;
  request.files =
      ListedPaths(request.files, request.extension, [&](const filelist::FolderListingError& e) {
        folderFailed = true;
        std::cout << Escaped(e.folder()) << "\terror\t" << Escaped(e.what()) << '\n';
      });
  // Each worker has its own provider and reader, so files share nothing but the choices.
  const unsigned workers = ThreadsFor(request.jobs, request.files.size());
  host::HostOptions options{request.locale, nullptr};
  options.officeTimeoutSeconds = settings::OfficeTimeoutSeconds(settings::SettingsStore());
  if (workers > 1) {
    // Files converted at once share the cores: each reads, judges and saves with its share
    // rather than every one with all of them.
    const unsigned share = std::max(1u, ThreadsFor(0, SIZE_MAX) / workers);
    options.readThreads = options.visitThreads = options.saveThreads = share;
  }
  // Every replaced file is journaled first; without a journal no file is touched.
  const settings::JournalChoices kept = settings::ReadJournalChoices(settings::SettingsStore());
  journal::Journal journal(settings::JournalFolder(), {kept.enabled, kept.runs, kept.bytes});
  std::optional<std::string> journalFailure;
  if (!request.dryRun) {
    try {
      journal.BeginRun(batch::DescribeRun(request.choices));
      options.journal = &journal;
    } catch (const journal::JournalError& e) {
      journalFailure = std::string("The undo journal cannot be written (") + e.what() +
                       "); nothing was changed.";
    }
  }
  std::atomic<int> cellsChanged{0}, filesSaved{0};
  std::vector<std::unique_ptr<batch::BuiltinHostProvider>> hosts;
  std::vector<std::unique_ptr<convert::DateTextReader>> dates;
  for (unsigned w = 0; w < workers; ++w) {
    hosts.push_back(std::make_unique<batch::BuiltinHostProvider>(options));
    dates.push_back(std::make_unique<convert::DateTextReader>(request.locale));
  }
  std::vector<char> failed(request.files.size(), 0);
  RunOrdered(
      request.files.size(), workers,
      [&](std::size_t i, unsigned worker) {
        const std::string& file = request.files[i];
        // One worker writes as it goes; several keep each file's lines until its turn.
        std::ostringstream buffer;
        std::ostream& out = workers == 1 ? std::cout : buffer;
        CellCounter counter(file, request.dryRun, out);
        const std::optional<std::string> failure =
            journalFailure ? journalFailure
                           : ConvertFile(file, request, *hosts[worker], *dates[worker], counter);
        if (!failure) {
          cellsChanged += counter.count;
          ++filesSaved;
        }
        if (failure) {
          failed[i] = 1;
          out << Escaped(file) << "\terror\t" << Escaped(*failure) << '\n';
        } else {
          out << Escaped(file) << "\tok\t" << counter.count << '\n';
        }
        return std::move(buffer).str();
      },
      [](std::size_t, const std::string& lines) {
        std::cout << lines;
        std::cout.flush();
      });
  journal.EndRun(cellsChanged, filesSaved);
  const bool anyFailed =
      folderFailed || std::find(failed.begin(), failed.end(), 1) != failed.end();
  return anyFailed ? kExitFailed : kExitOk;
}

}  // namespace orv::cli
