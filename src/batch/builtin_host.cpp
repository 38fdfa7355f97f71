#include "batch/builtin_host.h"

#include <exception>

#include "batch/running_instance.h"
#include "host/libreoffice/routing_application.h"

namespace orv::batch {
namespace {

// A built-in instance with its registration: registered while it lives.
class RegisteredApplication : public host::Application {
 public:
  RegisteredApplication(std::unique_ptr<host::Application> app,
                        std::unique_ptr<InstanceRegistry::Registration> registration)
      : app_(std::move(app)), registration_(std::move(registration)) {}
  ~RegisteredApplication() override {
    // The instance goes before its registration does.
    app_.reset();
    registration_.reset();
  }

  host::Workbooks& Workbooks() override { return app_->Workbooks(); }
  bool Visible() const override { return app_->Visible(); }
  void Visible(bool visible) override { app_->Visible(visible); }
  host::Range InputBox(std::string_view prompt, int type) override {
    return app_->InputBox(prompt, type);
  }
  void Quit() override {
    app_->Quit();
    registration_.reset();
  }
  std::string Value() const override { return app_->Value(); }

 private:
  std::unique_ptr<host::Application> app_;
  std::unique_ptr<InstanceRegistry::Registration> registration_;
};

}  // namespace

std::unique_ptr<host::Application> CreateObject(std::string_view className,
                                                const host::HostOptions& options,
                                                const InstanceRegistry& registry) {
  if (className != kHostClass) throw host::HostError("ActiveX component can't create object");
  std::unique_ptr<host::Application> app = host::CreateHostApplication(options);
  std::unique_ptr<InstanceRegistry::Registration> registration;
  try {
    registration = registry.Register(app->Value());
  } catch (const std::exception&) {
    // Without a registration only the running-host warning of other copies is lost; the
    // instance itself works.
  }
  return std::make_unique<RegisteredApplication>(std::move(app), std::move(registration));
}

BuiltinHostProvider::BuiltinHostProvider(host::HostOptions options, InstanceRegistry registry)
    : options_(std::move(options)), registry_(std::move(registry)) {}

std::unique_ptr<host::Application> BuiltinHostProvider::CreateObject(std::string_view className) {
  return batch::CreateObject(className, options_, registry_);
}

std::unique_ptr<host::Application> BuiltinHostProvider::GetObject(std::string_view className) {
  return batch::GetObject(className, registry_);
}

}  // namespace orv::batch
