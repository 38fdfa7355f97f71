#pragma once

// The spreadsheet host's automation object model: application, workbooks, workbook, worksheet
// and range, with the members the program calls, under their automation names. The built-in
// OOXML host implements it; another backend (the desktop application through automation) could.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "numfmt/locale.h"

namespace orv::host {

// A failed host call. what() is the description a person reads (it names the file, the package
// part where one is involved, and the reason); file() and part() give them apart.
class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& message, std::string file = {}, std::string part = {})
      : std::runtime_error(message), file_(std::move(file)), part_(std::move(part)) {}
  const std::string& file() const { return file_; }
  const std::string& part() const { return part_; }

 private:
  std::string file_;
  std::string part_;
};

class Application;
class Workbook;
class Worksheet;

class Range;

// The rows or the columns of a range, as the automation `Rows` and `Columns` collections.
class RangeCollection {
 public:
  RangeCollection(const Range& range, bool rows);
  int count() const;
  // The n-th row or column (from 1) as a range.
  Range operator()(int index) const;

 private:
  ::orv::host::Worksheet* sheet_;
  int row_, column_, rows_, columns_;
  bool isRows_;
};

// A rectangular block of cells of one worksheet. A value: cheap to copy, valid while its
// workbook is open. A default-constructed Range is "no object": every member throws.
class Range {
 public:
  Range() = default;
  Range(::orv::host::Worksheet* sheet, int row, int column, int rows, int columns);

  bool IsNothing() const { return sheet_ == nullptr; }
  RangeCollection Rows() const;
  RangeCollection Columns() const;
  // Sheet row and column of the first cell, from 1.
  int Row() const;
  int Column() const;
  int RowCount() const;
  int ColumnCount() const;
  // The sheet that holds the range.
  ::orv::host::Worksheet& Worksheet() const;
  // The displayed text of the first cell; "" for an empty cell.
  std::string Text() const;
  // The language whose month and day names the first cell's format shows ("[$-407]..."), for
  // reading its text back; null when the format shows the user's own.
  const numfmt::Locale* TextNames() const;
  // Gives every cell of the range the number-format code; throws HostError when refused.
  void NumberFormat(std::string_view code) const;

 private:
  void Require() const;
  ::orv::host::Worksheet* sheet_ = nullptr;
  int row_ = 0, column_ = 0, rows_ = 0, columns_ = 0;
};

// One worksheet (chart and dialog sheets are not worksheets).
class Worksheet {
 public:
  static constexpr int kMaxRows = 1048576;
  static constexpr int kMaxColumns = 16384;

  virtual ~Worksheet() = default;
  virtual const std::string& Name() const = 0;
  virtual ::orv::host::Workbook& Parent() = 0;
  // The box of every used cell; the single cell A1 on an empty sheet.
  virtual Range UsedRange() = 0;
  // One cell, row and column from 1.
  Range Cells(int row, int column) { return Range(this, row, column, 1, 1); }

  // The cell's displayed text; "" for an empty cell.
  virtual std::string CellText(int row, int column) = 0;
  // The language a "[$-...]" tag of the cell's format names, whose month and day names its
  // text shows; null when it shows the user's (also for hosts that cannot tell).
  virtual const numfmt::Locale* CellTextNames(int /*row*/, int /*column*/) { return nullptr; }
  // Gives the cell the number-format code. Throws HostError for a code the host refuses or a
  // locked cell of a protected sheet; nothing changes then.
  virtual void SetCellNumberFormat(int row, int column, std::string_view code) = 0;
  // Calls visit(row, column) for each cell of the block that holds a value, row by row and
  // left to right within a row; cells without a value display nothing and are not visited.
  // The visit may give the visited cell a number format. Cost grows with the cells that exist.
  virtual void ForEachValueCell(int firstRow, int firstColumn, int lastRow, int lastColumn,
                                const std::function<void(int row, int column)>& visit) = 0;

  // What a judged visit asks of a cell: true to have it applied, leaving in `text` what the
  // apply step is to be told (its displayed text, say).
  using CellJudge = std::function<bool(int row, int column, std::string& text)>;
  using CellApply = std::function<void(int row, int column, const std::string& text)>;
  // The visit of ForEachValueCell in two steps: `judge` may be called for many cells at once
  // on several threads, and may only read the sheet (CellText, CellTextNames); `apply` is then
  // called on the caller's thread, in ForEachValueCell's order, for every cell judged true, and
  // may give it a number format. What the first failing call throws (in that order) leaves the
  // visit, every cell before it applied. The default judges and applies cell after cell.
  virtual void ForEachValueCellJudged(int firstRow, int firstColumn, int lastRow,
                                      int lastColumn, const CellJudge& judge,
                                      const CellApply& apply);
};

// An open workbook.
class Workbook {
 public:
  virtual ~Workbook() = default;
  // The path it was opened from.
  virtual const std::string& FullName() const = 0;
  // Its worksheets in tab order; chart sheets and dialog or macro sheets are not among them.
  virtual std::vector<Worksheet*> Worksheets() = 0;
  // The sheet that was active in the file; throws HostError when that sheet is not a worksheet.
  virtual Worksheet& ActiveSheet() = 0;
  // Saves in place, same name and format; throws HostError, leaving the file as it was.
  virtual void Save() = 0;
};

// The workbooks open in one application.
class Workbooks {
 public:
  virtual ~Workbooks() = default;
  // Opens the file at `path` as the last workbook; throws HostError naming the file and reason.
  virtual Workbook& Open(const std::string& path) = 0;
  virtual int count() const = 0;
  // The n-th open workbook, from 1; throws HostError outside 1..count().
  virtual Workbook& operator()(int index) = 0;
};

// What the host needs of the program's window: showing the host and its range prompt.
class HostUi {
 public:
  virtual ~HostUi() = default;
  // The host's window is shown or hidden.
  virtual void SetVisible(Application& app, bool visible) = 0;
  // The host's own range prompt (input box of type 8): the block the user marks, or no range
  // (Range()) when the user cancels.
  virtual Range PromptForRange(Application& app, std::string_view prompt) = 0;
};

// One host instance.
class Application {
 public:
  // The text a host's default property reads.
  static constexpr std::string_view kName = "Microsoft Excel";

  virtual ~Application() = default;
  virtual ::orv::host::Workbooks& Workbooks() = 0;
  virtual bool Visible() const = 0;
  virtual void Visible(bool visible) = 0;
  // The host's input box; with type 8 the result is the range marked, or no range on cancel.
  virtual Range InputBox(std::string_view prompt, int type) = 0;
  // Ends the instance: every workbook is released, unsaved changes are dropped.
  virtual void Quit() = 0;
  // The default property.
  virtual std::string Value() const { return std::string(kName); }
};

// How far a host call has gone into the file it works on, for a person to see, and so that a
// window can keep its events turning during a long call.
class HostProgress {
 public:
  virtual ~HostProgress() = default;
  // Called on the thread that called into the host, again and again during a long call (every
  // 30 ms or so where the host can); `fraction` is the part of the file's work done, 0 to 1, or
  // negative when the host cannot tell.
  virtual void Tick(double fraction) = 0;
};

// Told of every save just before its new bytes replace the file, so that the save can be taken
// back later. What it throws (a HostError) stops the save with the file as it was.
class SaveJournal {
 public:
  virtual ~SaveJournal() = default;
  // The file at `path`, still as it was, is about to become `bytes`. Answers what to call
  // before the new bytes take the file's place: it returns once what was kept is on disk (or
  // throws), so the save can write its file to disk meanwhile.
  virtual std::function<void()> BeforeReplace(const std::string& path, std::string_view bytes) = 0;
};

// How a built-in host instance is set up.
struct HostOptions {
  numfmt::Locale locale = numfmt::Locale::EnglishUS();
  HostUi* ui = nullptr;  // none: Visible is remembered only, InputBox returns no range
  HostProgress* progress = nullptr;  // none: nobody is told
  SaveJournal* journal = nullptr;    // none: saves are not journaled
  // Test hook: a save's write to disk fails, as on a full disk, after this many bytes; -1 never.
  long long failSaveAfterBytes = -1;
  // The largest worksheet part (in bytes, inflated) whose text is kept from opening to saving,
  // so that a save need not inflate it again; 0 keeps none.
  std::uint64_t keptSheetTextLimit = std::uint64_t{256} << 20;
  // Threads that deflate a rewritten worksheet; 0 takes the machine's cores.
  unsigned saveThreads = 0;
  // Threads that parse the pieces of a large worksheet; 0 takes the machine's cores.
  unsigned readThreads = 0;
  // Threads that read cells' texts in a judged visit of a worksheet; 0 takes the machine's cores.
  unsigned visitThreads = 0;
  // Test hook: the modification time written for new package entries; 0 the clock's.
  std::time_t saveTime = 0;
  // The LibreOffice host: how long one call into the office for a file may take before the
  // office is taken for hung, killed, and the file reported.
  double officeTimeoutSeconds = 60;
};

// A new, invisible instance of the built-in OOXML host.
std::unique_ptr<Application> CreateBuiltinApplication(const HostOptions& options = {});

}  // namespace orv::host
