#pragma once

// One headless office for the whole test executable: it starts before the first test and ends
// after the last, and every host instance the tests make (directly or through the batch run)
// finds it running instead of starting one of its own.

#include <gtest/gtest.h>

namespace orv::host::testing {

// Whether the office is running (this build has the LibreOffice host and soffice is installed).
bool OfficeRunning();

// Starts the shared office again, after a test killed it.
void RestartSharedOffice();

}  // namespace orv::host::testing

#define ORV_REQUIRE_OFFICE()                                                                 \
  do {                                                                                       \
    if (!::orv::host::testing::OfficeRunning())                                              \
      GTEST_SKIP() << "no LibreOffice host here (soffice from libreoffice-calc-nogui, and a " \
                      "build with libreoffice-dev)";                                         \
  } while (false)
