// Cells per second the number-format engine renders on one core, the way the host renders a
// sheet: the cell's code looked up in a FormatCache, then its text appended to a reused string.
// Time is the process's CPU time, so other work on a shared machine does not skew the figure.

#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "numfmt/number_format.h"

namespace {

using orv::numfmt::CellValue;
using orv::numfmt::FormatCache;
using orv::numfmt::RenderContext;

double CellsPerSecond(const char* code, const std::vector<double>& values, size_t& sink) {
  FormatCache cache;
  const RenderContext ctx;
  std::string out;
  out.reserve(64);
  const std::clock_t start = std::clock();
  size_t cells = 0;
  double seconds = 0;
  do {
    for (double v : values) {
      out.clear();
      cache.Get(code).RenderTo(CellValue::Number(v), ctx, out);
      sink += out.size();
    }
    cells += values.size();
    seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  } while (seconds < 1.0);
  return static_cast<double>(cells) / seconds;
}

}  // namespace

int main() {
  std::mt19937_64 rng(42);
  std::vector<double> dates(100000);
  std::vector<double> numbers(100000);
  std::uniform_int_distribution<int> day(1, 60000);
  std::uniform_real_distribution<double> magnitude(-6, 12);
  for (double& d : dates) d = day(rng);
  for (double& n : numbers) n = (rng() % 2 ? -1 : 1) * std::pow(10.0, magnitude(rng));

  size_t sink = 0;
  struct Case {
    const char* name;
    const char* code;
    const std::vector<double>* values;
  };
  const Case cases[] = {
      {"date serial, cached dd-mm-yyyy", "dd-mm-yyyy", &dates},
      {"date serial, cached m/d/yyyy", "m/d/yyyy", &dates},
      {"date serial, cached 'dddd d mmmm yyyy", "'dddd d mmmm yyyy", &dates},
      // Locale-tagged dates: the language's names were looked up when the code was compiled.
      {"tagged [$-402]dddd, d mmmm yyyy", "[$-402]dddd, d mmmm yyyy", &dates},
      {"tagged [$-7]ddd d mmm yyyy", "[$-7]ddd d mmm yyyy", &dates},
      {"tagged [$-804]mmmm d yyyy h:mm AM/PM", "[$-804]mmmm d yyyy h:mm AM/PM", &dates},
      {"tagged digits [$-2010401]d/mm/yyyy", "[$-2010401]d/mm/yyyy", &dates},
      {"number, General", "General", &numbers},
      {"number, #,##0.00", "#,##0.00", &numbers},
  };
  for (const Case& c : cases) {
    std::printf("%-44s %12.0f cells/s\n", c.name, CellsPerSecond(c.code, *c.values, sink));
  }
  std::printf("(%zu characters rendered)\n", sink);
  return 0;
}
