#include "host/libreoffice/routing_application.h"

#include "host/libreoffice/foreign_format.h"
#include "host/host_instance.h"
#include "host/libreoffice/libreoffice_host.h"
#include "host/package_error.h"

namespace orv::host {

namespace {

class RoutingApplication : public HostInstance {
 public:
  explicit RoutingApplication(const HostOptions& options) : HostInstance(options) {
    // The inner hosts never show anything themselves: this instance does, with itself.
    inner_ = options;
    inner_.ui = nullptr;
    builtin_ = CreateBuiltinApplication(inner_);
  }

 private:
  Workbook& OpenWorkbook(const std::string& path) override {
    const ForeignFormat format = DetectForeignFormat(path);
    switch (format) {
      case ForeignFormat::None:
        break;
      case ForeignFormat::Biff2:
      case ForeignFormat::Biff3:
      case ForeignFormat::Biff4:
        throw ReadError(path, {},
                        "this is " + ForeignFormatName(format) +
                            ", a format LibreOffice reads but cannot write back, so the file "
                            "is left as it is; save it as .xlsx first");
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
        return office_->Workbooks().Open(path);
    }
    return builtin_->Workbooks().Open(path);
  }
  void CloseAll() override {
    builtin_->Quit();
    if (office_ != nullptr) office_->Quit();
  }

  HostOptions inner_;
  std::unique_ptr<Application> builtin_;
  std::unique_ptr<Application> office_;  // LibreOffice, made for the first workbook it opens
};

}  // namespace

std::unique_ptr<Application> CreateHostApplication(const HostOptions& options) {
  return std::make_unique<RoutingApplication>(options);
}

}  // namespace orv::host
