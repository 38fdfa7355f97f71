#include "host/builtin_worksheet.h"

#include <algorithm>
#include <exception>
#include <future>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "host/builtin_workbook.h"
#include "host/progress_ticker.h"
#include "host/styles.h"

namespace orv::host {

BuiltinWorksheet::BuiltinWorksheet(BuiltinWorkbook& book, std::string name,
                                   std::unique_ptr<WorksheetPart> part)
    : book_(book), name_(std::move(name)), part_(std::move(part)) {}

::orv::host::Workbook& BuiltinWorksheet::Parent() { return book_; }

Range BuiltinWorksheet::UsedRange() {
  CellStore::Box box;
  if (!part_->cells().UsedBox(box)) return Range(this, 1, 1, 1, 1);
  return Range(this, box.firstRow, box.firstColumn, box.lastRow - box.firstRow + 1,
               box.lastColumn - box.firstColumn + 1);
}

void BuiltinWorksheet::CheckCell(int row, int column) const {
  if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns) {
    throw HostError("Application-defined or object-defined error: cell outside the sheet");
  }
}

std::string BuiltinWorksheet::CellText(int row, int column) {
  CheckCell(row, column);
  std::string text;
  const CellStore::Cell* cell =
      part_->cells().Find(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
  if (cell == nullptr || cell->kind == CellStore::Kind::Empty) return text;
  book_.styles().FormatOf(cell->style).RenderTo(part_->ValueOf(*cell), book_.renderContext(), text);
  return text;
}

const numfmt::Locale* BuiltinWorksheet::CellTextNames(int row, int column) {
  CheckCell(row, column);
  const CellStore::Cell* cell =
      part_->cells().Find(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
  if (cell == nullptr || cell->kind == CellStore::Kind::Empty) return nullptr;
  return book_.styles().FormatOf(cell->style).TaggedNames();
}

void BuiltinWorksheet::SetCellNumberFormat(int row, int column, std::string_view code) {
  CheckCell(row, column);
  Styles& styles = book_.styles();
  try {
    styles.Check(code);
  } catch (const numfmt::FormatError& e) {
    throw HostError(
        std::string("Unable to set the NumberFormat property of the Range class: ") + e.what(),
        book_.FullName(), part_->partName());
  }
  const auto r = static_cast<std::uint32_t>(row), c = static_cast<std::uint32_t>(column);
  CellStore& cells = part_->cells();
  const CellStore::Cell* existing = cells.Find(r, c);
  const std::uint32_t current = existing ? existing->style : part_->DefaultStyle(r, c);
  if (part_->protectsFormats() && styles.IsLocked(current)) {
    throw HostError("The cell or chart you're trying to change is on a protected sheet (cell " +
                        WorksheetPart::ColumnName(c) + std::to_string(r) + " of sheet \"" + name_ +
                        "\" in \"" + book_.FullName() +
                        "\"). To make a change, unprotect the sheet.",
                    book_.FullName(), part_->partName());
  }
  const std::uint32_t xf = styles.XfWithFormat(current, code);
  if (existing != nullptr && xf == existing->style) return;
  if (existing == nullptr && xf == current) return;
  cells.Restyle(r, existing != nullptr ? *existing : cells.FindOrAdd(r, c), xf);
}

void BuiltinWorksheet::ForEachValueCell(int firstRow, int firstColumn, int lastRow, int lastColumn,
                                        const std::function<void(int row, int column)>& visit) {
  part_->cells().ForEachValueCell(firstRow, firstColumn, lastRow, lastColumn, visit);
}

namespace {

// Cells judged together: their texts are held until they are applied.
constexpr std::size_t kBandCells = std::size_t{1} << 15;
// Below this, a band is judged on the caller's thread alone: a thread costs more.
constexpr std::size_t kThreadCells = 4096;

// The judgements of one stretch of a band, made on one thread.
struct Stretch {
  std::size_t begin = 0, end = 0;
  std::size_t failedAt = std::numeric_limits<std::size_t>::max();
  std::exception_ptr failure;
};

}  // namespace

void BuiltinWorksheet::ForEachValueCellJudged(int firstRow, int firstColumn, int lastRow,
                                              int lastColumn, const CellJudge& judge,
                                              const CellApply& apply) {
  // The sheet's cells count for its equal share of the visit phase.
  ProgressTicker& ticker = book_.ticker();
  const auto [place, count] = book_.PlaceOf(*this);
  const double share = (kVisitEnd - kReadEnd) / std::max(count, 1);
  ticker.Phase(kReadEnd + share * place, kReadEnd + share * (place + 1));
  const double cells = static_cast<double>(std::max<std::size_t>(part_->cells().cellCount(), 1));
  std::size_t visited = 0;
  unsigned threads = book_.options().visitThreads;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  if (threads == 1) {
    const CellJudge counted = [&](int row, int column, std::string& text) {
      // The clock is read only every few thousand cells.
      if ((++visited & (kThreadCells - 1)) == 0) ticker.Tick(static_cast<double>(visited) / cells);
      return judge(row, column, text);
    };
    Worksheet::ForEachValueCellJudged(firstRow, firstColumn, lastRow, lastColumn, counted, apply);
    return;
  }
  std::vector<std::pair<int, int>> band;
  band.reserve(kBandCells);
  std::vector<std::string> texts(kBandCells);
  std::vector<char> kept(kBandCells);
  std::vector<Stretch> stretches(threads);

  const auto judgeStretch = [&](Stretch& stretch) {
    for (std::size_t i = stretch.begin; i < stretch.end; ++i) {
      try {
        texts[i].clear();
        kept[i] = judge(band[i].first, band[i].second, texts[i]);
      } catch (...) {
        stretch.failedAt = i;
        stretch.failure = std::current_exception();
        return;
      }
    }
  };
  const auto finishBand = [&] {
    // Formats are compiled here, so that judging only reads them.
    book_.styles().CompileAll();
    const std::size_t n = band.size();
    const std::size_t used = n < kThreadCells ? 1 : std::min<std::size_t>(threads, n / 1024);
    std::vector<std::future<void>> others;
    for (std::size_t t = 0; t < used; ++t) {
      stretches[t] = Stretch{};
      stretches[t].begin = n * t / used;
      stretches[t].end = n * (t + 1) / used;
      if (t > 0) others.push_back(std::async(std::launch::async, judgeStretch, std::ref(stretches[t])));
    }
    judgeStretch(stretches[0]);
    for (auto& other : others) other.get();
    std::size_t failedAt = n;
    std::exception_ptr failure;
    for (std::size_t t = 0; t < used && !failure; ++t) {
      if (stretches[t].failure) {
        failedAt = stretches[t].failedAt;
        failure = stretches[t].failure;
      }
    }
    for (std::size_t i = 0; i < failedAt; ++i) {
      if (kept[i]) apply(band[i].first, band[i].second, texts[i]);
    }
    if (failure) std::rethrow_exception(failure);
    visited += n;
    ticker.Tick(static_cast<double>(visited) / cells);
    band.clear();
  };
  part_->cells().ForEachValueCell(firstRow, firstColumn, lastRow, lastColumn,
                                  [&](int row, int column) {
                                    band.emplace_back(row, column);
                                    if (band.size() == kBandCells) finishBand();
                                  });
  if (!band.empty()) finishBand();
}

}  // namespace orv::host
