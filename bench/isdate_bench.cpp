// Date-text recognition over the texts a workbook's cells show: dates, times, numbers, words
// and near-empty texts, as the conversion meets them once per non-empty cell.

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string_view>

#include "convert/is_date_text.h"

// Every allocation of the process is counted, so a run can show the per-text path allocates
// nothing.
static std::atomic<long> g_allocations{0};

// GCC pairs the malloc inside the replaced operator new with the free inside the replaced
// delete and warns of a mismatch that is not one.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using orv::convert::DateTextReader;
using orv::convert::IsDateText;
using orv::numfmt::Locale;

// A sheet's mix: about a third dates and times, a third numbers, a third words and labels.
// clang-format off
constexpr std::array<std::string_view, 48> kCellTexts = {
    "3/15/2023", "12/31/1999", "1/2/2024", "2023-03-15", "15-Mar-2023", "Mar-23",
    "March 15, 2023", "Wednesday, March 15, 2023", "10:30", "10:30:15 PM", "3/15/2023 10:30",
    "12:00 AM", "7/4/1776", "15-03-2023", "2/30/2023", "Jan 2",
    "45000", "1.5", "12%", "$1,234.00", "1,234,567", "-42", "0.0005", "3.14159", "1.23E+04",
    "(1,200.50)", "100", "7", "2023", "0", "99.9%", "€ 12",
    "Total", "Name", "Customer ID", "N/A", "TRUE", "Q1 2023", "#######", "#DIV/0!",
    "Smith, John", "Invoice 2023-0042", "Notes: call back", "x", "-", " ", "Yes", "Sept 15, 2023",
};
// clang-format on

void BM_ReaderMix(benchmark::State& state) {
  const DateTextReader reader(Locale::EnglishUS(), 2025);
  size_t dates = 0;
  const long allocationsBefore = g_allocations.load();
  for (auto _ : state) {
    for (std::string_view text : kCellTexts) dates += reader.IsDate(text);
  }
  benchmark::DoNotOptimize(dates);
  const auto texts = static_cast<int64_t>(state.iterations() * kCellTexts.size());
  state.SetItemsProcessed(texts);
  // Whole-run count: the harness's own few allocations, none per text.
  state.counters["allocations"] = static_cast<double>(g_allocations.load() - allocationsBefore);
}
BENCHMARK(BM_ReaderMix);

// The free function the conversion calls: a cached reader found by locale each time.
void BM_IsDateTextMix(benchmark::State& state) {
  const Locale& locale = Locale::EnglishUS();
  size_t dates = 0;
  const long allocationsBefore = g_allocations.load();
  for (auto _ : state) {
    for (std::string_view text : kCellTexts) dates += IsDateText(text, locale);
  }
  benchmark::DoNotOptimize(dates);
  const auto texts = static_cast<int64_t>(state.iterations() * kCellTexts.size());
  state.SetItemsProcessed(texts);
  // Whole-run count: the harness's own few allocations, none per text.
  state.counters["allocations"] = static_cast<double>(g_allocations.load() - allocationsBefore);
}
BENCHMARK(BM_IsDateTextMix);

void BM_ReaderMixGerman(benchmark::State& state) {
  const DateTextReader reader(*Locale::FromName("de_DE"), 2025);
  size_t dates = 0;
  const long allocationsBefore = g_allocations.load();
  for (auto _ : state) {
    for (std::string_view text : kCellTexts) dates += reader.IsDate(text);
  }
  benchmark::DoNotOptimize(dates);
  const auto texts = static_cast<int64_t>(state.iterations() * kCellTexts.size());
  state.SetItemsProcessed(texts);
  // Whole-run count: the harness's own few allocations, none per text.
  state.counters["allocations"] = static_cast<double>(g_allocations.load() - allocationsBefore);
}
BENCHMARK(BM_ReaderMixGerman);

}  // namespace

BENCHMARK_MAIN();
