// The legacy and OpenDocument workbooks show, cell for cell, what the .xlsx LibreOffice made
// from the same document shows under the built-in host: the texts come from our engine with
// the code LibreOffice reports, and only a few come from LibreOffice's own rendering.

#include <gtest/gtest.h>

#include "host/libreoffice/libreoffice_host.h"
#include "legacy_readers.h"
#include "shared_office.h"

namespace orv::host::testing {
namespace {

TEST(LegacyListing, SameTextsAsTheOfficeOpenXmlCopy) {
  ORV_REQUIRE_OFFICE();
  const LibreOfficeTextCounts start = LibreOfficeTextStatistics();
  for (const std::string stem : {"lo-formats", "lo-sheets", "lo-protected", "lo-1904"}) {
    const std::vector<std::string> expected =
        ReadLines(Fixture("regular/" + stem + ".expected.tsv"));
    for (const std::string extension : {".xls", ".ods"}) {
      SCOPED_TRACE(stem + extension);
      auto app = CreateHostApplication();
      std::vector<std::string> lines =
          Listing(app->Workbooks().Open(Fixture("legacy/" + stem + extension)));
      app->Quit();
      // An .xls keeps no boolean type: LibreOffice reads the cell and the comparison's result
      // back as the numbers 1 and 0, and shows them so itself.
      if (extension == ".xls" && stem == "lo-formats") {
        for (std::string& line : lines) {
          if (line == "Other\tB3\t1") line = "Other\tB3\tTRUE";
          if (line == "Other\tB4\t0") line = "Other\tB4\tFALSE";
        }
      }
      // The .xlsx holds serial 60 for 1900-02-28, which the 1900 system shows as its
      // 29 February; the .xls holds the same serial, the .ods the calendar day.
      if (extension == ".ods" && stem == "lo-formats") {
        for (std::string& line : lines) {
          if (line == "Dates\tB15\t2/28/1900") line = "Dates\tB15\t2/29/1900";
        }
      }
      EXPECT_EQ(lines, expected);
    }
  }
  // LibreOffice's own texts: every code of these workbooks is one our engine renders, so only
  // the two formula results whose type LibreOffice alone knows (the .ods comparison and its
  // .xls copy) come from it.
  const LibreOfficeTextCounts end = LibreOfficeTextStatistics();
  EXPECT_EQ(end.fallbacks - start.fallbacks, 2);
  EXPECT_GT(end.rendered - start.rendered, 200);
  std::cout << "LibreOffice's own texts: " << end.fallbacks - start.fallbacks << " of "
            << end.rendered - start.rendered << " rendered\n";
}

}  // namespace
}  // namespace orv::host::testing
