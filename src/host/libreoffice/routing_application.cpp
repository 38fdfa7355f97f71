#include "host/libreoffice/routing_application.h"

#include <vector>

#include "host/libreoffice/foreign_format.h"
#include "host/libreoffice/libreoffice_host.h"
#include "host/package_error.h"

namespace orv::host {

namespace {

class RoutingApplication : public Application, private ::orv::host::Workbooks {
 public:
  explicit RoutingApplication(const HostOptions& options) : options_(options) {
    // The inner hosts never show anything themselves: this instance does, with itself.
    inner_ = options;
    inner_.ui = nullptr;
    builtin_ = CreateBuiltinApplication(inner_);
  }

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
    builtin_->Quit();
    if (office_ != nullptr) office_->Quit();
    if (visible_ && options_.ui != nullptr) options_.ui->SetVisible(*this, false);
    visible_ = false;
    quit_ = true;
  }

 private:
  Workbook& Open(const std::string& path) override {
    RequireRunning();
    Workbook* book = nullptr;
    switch (DetectForeignFormat(path)) {
      case ForeignFormat::None:
        book = &builtin_->Workbooks().Open(path);
        break;
      case ForeignFormat::Xlsb:
        throw ReadError(path, {},
                        "this is a binary workbook (.xlsb); LibreOffice can read it but cannot "
                        "save it in its own format, so it is left unchanged; save it as .xlsx "
                        "first");
      case ForeignFormat::EncryptedBiff:
        throw ReadError(path, {},
                        "the workbook is password-protected (encrypted); open it in the "
                        "spreadsheet application and remove the password first");
      case ForeignFormat::Biff:
      case ForeignFormat::OpenDocument:
        if (!LibreOfficeInstalled()) {
          throw ReadError(path, {},
                          "this workbook (legacy binary .xls or OpenDocument) is converted "
                          "through LibreOffice, which is not installed: " +
                              LibreOfficeInstallHint() + ", or save it as .xlsx first");
        }
        if (office_ == nullptr) office_ = CreateLibreOfficeApplication(inner_);
        book = &office_->Workbooks().Open(path);
        break;
    }
    books_.push_back(book);
    return *book;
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
  HostOptions inner_;
  std::unique_ptr<Application> builtin_;
  std::unique_ptr<Application> office_;  // LibreOffice, made for the first workbook it opens
  std::vector<Workbook*> books_;
  bool visible_ = false;
  bool quit_ = false;
};

}  // namespace

std::unique_ptr<Application> CreateHostApplication(const HostOptions& options) {
  return std::make_unique<RoutingApplication>(options);
}

}  // namespace orv::host
