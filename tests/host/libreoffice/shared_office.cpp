#include "shared_office.h"

#include <memory>

#include "host/libreoffice/libreoffice_host.h"

namespace orv::host::testing {
namespace {

std::shared_ptr<LibreOfficeProcess> office;

class SharedOffice : public ::testing::Environment {
 public:
  void SetUp() override {
    if (LibreOfficeInstalled()) office = StartLibreOffice();
  }
  void TearDown() override { office.reset(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SharedOffice);

}  // namespace

bool OfficeRunning() { return office != nullptr; }

void RestartSharedOffice() {
  if (office == nullptr) return;
  office.reset();
  office = StartLibreOffice();
}

}  // namespace orv::host::testing
