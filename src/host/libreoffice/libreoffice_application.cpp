// The LibreOffice host instance: its office (started on the first Open unless one is given),
// its open workbooks, its visibility and its range prompt (through the window's HostUi).

#include <atomic>
#include <vector>

#include "host/libreoffice/libreoffice_host.h"
#include "host/libreoffice/libreoffice_process.h"
#include "host/libreoffice/libreoffice_text_counts.h"
#include "host/libreoffice/libreoffice_workbook.h"
#include "host/lock_files.h"

namespace orv::host {

namespace {

std::atomic<long long> fallbackTexts{0};
std::atomic<long long> renderedTexts{0};

class LibreOfficeApplication : public Application, private ::orv::host::Workbooks {
 public:
  LibreOfficeApplication(const HostOptions& options, std::shared_ptr<LibreOfficeProcess> office)
      : options_(options), office_(std::move(office)) {}
  ~LibreOfficeApplication() override { books_.clear(); }

  ::orv::host::Workbooks& Workbooks() override { return *this; }
  bool Visible() const override { return visible_; }
  void Visible(bool visible) override {
    RequireRunning();
    visible_ = visible;
    if (options_.ui != nullptr) options_.ui->SetVisible(*this, visible);
  }
  Range InputBox(std::string_view prompt, int type) override {
    RequireRunning();
    if (type != 8 || options_.ui == nullptr) return Range();
    return options_.ui->PromptForRange(*this, prompt);
  }
  void Quit() override {
    books_.clear();
    office_.reset();
    if (visible_ && options_.ui != nullptr) options_.ui->SetVisible(*this, false);
    visible_ = false;
    quit_ = true;
  }

 private:
  Workbook& Open(const std::string& path) override {
    RequireRunning();
    LockFiles::RefuseIfOpenElsewhere(path);
    if (office_ == nullptr) office_ = StartLibreOffice();
    books_.push_back(std::make_unique<LibreOfficeWorkbook>(path, options_, office_));
    return *books_.back();
  }
  int count() const override { return static_cast<int>(books_.size()); }
  Workbook& operator()(int index) override {
    RequireRunning();
    if (index < 1 || index > count()) {
      throw HostError("Subscript out of range: workbook " + std::to_string(index) + " of " +
                      std::to_string(count()));
    }
    return *books_[static_cast<std::size_t>(index - 1)];
  }
  void RequireRunning() const {
    if (quit_) throw HostError("The remote procedure call failed: the host instance has quit");
  }

  HostOptions options_;
  std::shared_ptr<LibreOfficeProcess> office_;
  std::vector<std::unique_ptr<LibreOfficeWorkbook>> books_;
  bool visible_ = false;
  bool quit_ = false;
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
