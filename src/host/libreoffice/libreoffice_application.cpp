// The LibreOffice host instance: its office (started on the first Open unless one is given),
// its open workbooks, its visibility and its range prompt (through the window's HostUi).

#include <atomic>
#include <vector>

#include "host/host_instance.h"
#include "host/libreoffice/libreoffice_host.h"
#include "host/libreoffice/libreoffice_process.h"
#include "host/libreoffice/libreoffice_text_counts.h"
#include "host/libreoffice/libreoffice_workbook.h"
#include "host/lock_files.h"

namespace orv::host {

namespace {

std::atomic<long long> fallbackTexts{0};
std::atomic<long long> renderedTexts{0};

class LibreOfficeApplication : public HostInstance {
 public:
  LibreOfficeApplication(const HostOptions& options, std::shared_ptr<LibreOfficeProcess> office)
      : HostInstance(options), office_(std::move(office)) {}
  ~LibreOfficeApplication() override { books_.clear(); }

 private:
  Workbook& OpenWorkbook(const std::string& path) override {
    LockFiles::RefuseIfOpenElsewhere(path);
    // An office killed by its watchdog or ended by itself is let go: this file gets a new one.
    if (office_ == nullptr || !office_->Alive()) office_ = StartLibreOffice(options().progress);
    books_.push_back(std::make_unique<LibreOfficeWorkbook>(path, options(), office_));
    return *books_.back();
  }
  void CloseAll() override {
    books_.clear();
    office_.reset();
  }

  std::shared_ptr<LibreOfficeProcess> office_;
  std::vector<std::unique_ptr<LibreOfficeWorkbook>> books_;
};

}  // namespace

void NoteRenderedText(bool fallback) {
  ++renderedTexts;
  if (fallback) ++fallbackTexts;
}

LibreOfficeTextCounts LibreOfficeTextStatistics() { return {fallbackTexts, renderedTexts}; }

std::unique_ptr<Application> CreateLibreOfficeApplication(
    const HostOptions& options, std::shared_ptr<LibreOfficeProcess> office) {
  return std::make_unique<LibreOfficeApplication>(options, std::move(office));
}

}  // namespace orv::host
