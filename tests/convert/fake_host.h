#pragma once

// An in-memory host for tests: worksheets are maps of cells holding a displayed text and a
// number format, workbooks live on a fake disk from which they are opened and to which they are
// saved, and every call the program makes is counted or logged.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/object_model.h"

namespace orv::testing {

struct FakeCell {
  std::string text;    // what the host displays
  std::string format;  // the number-format code
};

using CellMap = std::map<std::pair<int, int>, FakeCell>;  // (row, column), row-major order

struct FakeSheetData {
  std::string name;
  CellMap cells;
  bool locked = false;  // a protected sheet: every format write is refused
};

struct FakeWorkbookData {
  std::vector<FakeSheetData> sheets;
  int active = 0;         // index into sheets; -1: the active sheet is a chart sheet
  bool readOnly = false;  // saving fails
};

// Files by path.
using FakeDisk = std::map<std::string, FakeWorkbookData>;

class FakeWorkbook;

class FakeWorksheet : public host::Worksheet {
 public:
  FakeWorksheet(FakeWorkbook& parent, FakeSheetData data)
      : parent_(parent), data_(std::move(data)) {}

  const std::string& Name() const override { return data_.name; }
  host::Workbook& Parent() override;
  host::Range UsedRange() override {
    if (data_.cells.empty()) return host::Range(this, 1, 1, 1, 1);
    int r0 = host::Worksheet::kMaxRows, c0 = host::Worksheet::kMaxColumns, r1 = 1, c1 = 1;
    for (const auto& [at, cell] : data_.cells) {
      r0 = std::min(r0, at.first);
      r1 = std::max(r1, at.first);
      c0 = std::min(c0, at.second);
      c1 = std::max(c1, at.second);
    }
    return host::Range(this, r0, c0, r1 - r0 + 1, c1 - c0 + 1);
  }
  std::string CellText(int row, int column) override {
    ++cellTextCalls;
    const auto it = data_.cells.find({row, column});
    return it == data_.cells.end() ? std::string() : it->second.text;
  }
  void SetCellNumberFormat(int row, int column, std::string_view code) override {
    if (data_.locked) {
      throw host::HostError("The cell or chart that you are trying to change is protected");
    }
    writes.push_back({row, column});
    data_.cells[{row, column}].format = std::string(code);
  }
  void ForEachValueCell(int firstRow, int firstColumn, int lastRow, int lastColumn,
                        const std::function<void(int, int)>& visit) override {
    ++valueWalks;
    for (auto it = data_.cells.lower_bound({firstRow, firstColumn});
         it != data_.cells.end() && it->first.first <= lastRow; ++it) {
      const auto [row, column] = it->first;
      if (column < firstColumn || column > lastColumn || it->second.text.empty()) continue;
      visit(row, column);
    }
  }

  const FakeSheetData& data() const { return data_; }
  FakeSheetData& data() { return data_; }
  std::string FormatAt(int row, int column) const {
    const auto it = data_.cells.find({row, column});
    return it == data_.cells.end() ? std::string() : it->second.format;
  }

  int cellTextCalls = 0;
  int valueWalks = 0;
  std::vector<std::pair<int, int>> writes;  // cells given a format, in order

 private:
  FakeWorkbook& parent_;
  FakeSheetData data_;
};

class FakeWorkbook : public host::Workbook {
 public:
  FakeWorkbook(std::string path, FakeWorkbookData data, FakeDisk* disk = nullptr)
      : path_(std::move(path)), disk_(disk), active_(data.active), readOnly_(data.readOnly) {
    for (auto& sheet : data.sheets)
      sheets_.push_back(std::make_unique<FakeWorksheet>(*this, std::move(sheet)));
  }

  const std::string& FullName() const override { return path_; }
  std::vector<host::Worksheet*> Worksheets() override {
    ++worksheetsCalls;
    std::vector<host::Worksheet*> out;
    for (auto& s : sheets_) out.push_back(s.get());
    return out;
  }
  host::Worksheet& ActiveSheet() override {
    if (active_ < 0) throw host::HostError("Object doesn't support this property or method");
    return *sheets_.at(static_cast<size_t>(active_));
  }
  void Save() override {
    if (readOnly_) throw host::HostError("Cannot access read-only document '" + path_ + "'.");
    ++saves;
    if (disk_ != nullptr) (*disk_)[path_] = Snapshot();
  }

  FakeWorkbookData Snapshot() const {
    FakeWorkbookData d;
    for (const auto& s : sheets_) d.sheets.push_back(s->data());
    d.active = active_;
    d.readOnly = readOnly_;
    return d;
  }
  FakeWorksheet& Sheet(size_t index) { return *sheets_.at(index); }

  int saves = 0;
  int worksheetsCalls = 0;

 private:
  std::string path_;
  FakeDisk* disk_;
  int active_;
  bool readOnly_;
  std::vector<std::unique_ptr<FakeWorksheet>> sheets_;
};

inline host::Workbook& FakeWorksheet::Parent() { return parent_; }

// Everything a fake application was asked, in order ("open C:\a.xlsx", "save ...", "quit").
using CallLog = std::vector<std::string>;

class FakeWorkbooks : public host::Workbooks {
 public:
  FakeWorkbooks(FakeDisk* disk, CallLog* log) : disk_(disk), log_(log) {}
  host::Workbook& Open(const std::string& path) override {
    if (log_ != nullptr) log_->push_back("open " + path);
    const auto it = disk_->find(path);
    if (it == disk_->end()) {
      throw host::HostError(
          "Sorry, we couldn't find " + path + ". Is it possible it was moved, renamed or deleted?",
          path);
    }
    books_.push_back(std::make_unique<FakeWorkbook>(path, it->second, disk_));
    return *books_.back();
  }
  int count() const override { return static_cast<int>(books_.size()); }
  host::Workbook& operator()(int index) override {
    if (index < 1 || index > count()) throw host::HostError("Subscript out of range");
    return *books_[static_cast<size_t>(index - 1)];
  }
  FakeWorkbook& Last() { return *books_.back(); }
  void Clear() { books_.clear(); }

 private:
  FakeDisk* disk_;
  CallLog* log_;
  std::vector<std::unique_ptr<FakeWorkbook>> books_;
};

// The block a scripted user marks in the range prompt: sheet index and rectangle; nothing for
// a cancelled prompt.
struct MarkedBlock {
  size_t sheet = 0;
  int row = 1, column = 1, rows = 1, columns = 1;
};

class FakeApplication : public host::Application {
 public:
  FakeApplication(FakeDisk* disk, CallLog* log,
                  std::vector<std::optional<MarkedBlock>>* marks = nullptr)
      : workbooks_(disk, log), log_(log), marks_(marks) {}

  host::Workbooks& Workbooks() override {
    if (quit_) throw host::HostError("The remote server machine does not exist or is unavailable");
    return workbooks_;
  }
  bool Visible() const override { return visible_; }
  void Visible(bool visible) override {
    if (log_ != nullptr) log_->push_back(visible ? "visible" : "hidden");
    visible_ = visible;
  }
  host::Range InputBox(std::string_view prompt, int type) override {
    if (log_ != nullptr)
      log_->push_back("inputbox " + std::string(prompt) + " " + std::to_string(type));
    if (marks_ == nullptr || marks_->empty()) return {};
    const std::optional<MarkedBlock> mark = marks_->front();
    marks_->erase(marks_->begin());
    if (!mark) return {};
    FakeWorksheet& sheet = workbooks_.Last().Sheet(mark->sheet);
    return host::Range(&sheet, mark->row, mark->column, mark->rows, mark->columns);
  }
  void Quit() override {
    if (log_ != nullptr) log_->push_back("quit");
    quit_ = true;
    workbooks_.Clear();
  }
  std::string Value() const override { return value; }

  std::string value = std::string(kName);

 private:
  FakeWorkbooks workbooks_;
  CallLog* log_;
  std::vector<std::optional<MarkedBlock>>* marks_;
  bool visible_ = false;
  bool quit_ = false;
};

// A sheet from a list of (row, column, text) cells, with no number format yet.
inline FakeSheetData Sheet(std::string name, std::vector<std::tuple<int, int, std::string>> cells,
                           bool locked = false) {
  FakeSheetData data{std::move(name), {}, locked};
  for (auto& [row, column, text] : cells)
    data.cells[{row, column}] = FakeCell{std::move(text), "General"};
  return data;
}

}  // namespace orv::testing
