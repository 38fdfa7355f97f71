// Opens arbitrary bytes as a workbook, renders every cell, gives the first date-looking cells
// a new format, saves and reads the result again. Only HostError may come out of the host.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host/object_model.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    char name[] = "/dev/shm/orv-fuzz-XXXXXX";
    const char* made = mkdtemp(name);
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  return folder;
}

void Visit(orv::host::Workbook& book, bool edit) {
  int edits = 0;
  for (orv::host::Worksheet* sheet : book.Worksheets()) {
    const orv::host::Range used = sheet->UsedRange();
    sheet->ForEachValueCell(used.Row(), used.Column(), used.Row() + used.RowCount() - 1,
                            used.Column() + used.ColumnCount() - 1, [&](int row, int column) {
                              const std::string text = sheet->CellText(row, column);
                              if (edit && edits < 8 && !text.empty()) {
                                sheet->SetCellNumberFormat(row, column, "dd-mm-yyyy");
                                ++edits;
                              }
                            });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string path = Folder() + "/in.xlsx";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    auto app = orv::host::CreateBuiltinApplication();
    orv::host::Workbook& book = app->Workbooks().Open(path);
    Visit(book, true);
    try {
      book.ActiveSheet();
    } catch (const orv::host::HostError&) {
    }
    book.Save();
    app->Quit();
  } catch (const orv::host::HostError&) {
    std::remove(path.c_str());
    return 0;
  }
  // A package we saved must open again.
  try {
    auto again = orv::host::CreateBuiltinApplication();
    Visit(again->Workbooks().Open(path), false);
  } catch (const orv::host::HostError& e) {
    std::fprintf(stderr, "a saved package does not open again: %s\n", e.what());
    std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
