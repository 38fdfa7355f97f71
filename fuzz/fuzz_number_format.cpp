// Compiles arbitrary format codes and renders numbers, texts and booleans under them. The
// first eight bytes are the number; the rest is the code. Only FormatError may come out.
#include <cmath>
#include <cstring>
#include <string_view>

#include "numfmt/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  double number = 0;
  if (size >= sizeof number) {
    std::memcpy(&number, data, sizeof number);
    data += sizeof number;
    size -= sizeof number;
  }
  const std::string_view code(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<const orv::numfmt::NumberFormat> format;
  try {
    format = orv::numfmt::NumberFormat::Compile(code);
  } catch (const orv::numfmt::FormatError&) {
    return 0;
  }
  using orv::numfmt::CellValue;
  orv::numfmt::RenderContext context;
  const double plain[] = {number, -number, 0.0, std::trunc(number), number / 86400.0,
                          45000.5, -1.25, 2958465.99999};
  for (const orv::numfmt::DateSystem system :
       {orv::numfmt::DateSystem::Date1900, orv::numfmt::DateSystem::Date1904}) {
    context.dateSystem = system;
    for (const double value : plain) format->Render(CellValue::Number(value), context);
  }
  format->Render(CellValue::Text("text"), context);
  format->Render(CellValue::Boolean(true), context);
  format->Render(CellValue::Error("#N/A"), context);
  format->IsDateFormat();
  return 0;
}
