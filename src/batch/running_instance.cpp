#include "batch/running_instance.h"

#include <string>

#include "batch/host_provider.h"

namespace orv::batch {
namespace {

class RunningInstance : public host::Application {
 public:
  explicit RunningInstance(std::string name) : name_(std::move(name)) {}

  host::Workbooks& Workbooks() override { Refuse(); }
  bool Visible() const override { Refuse(); }
  void Visible(bool) override { Refuse(); }
  host::Range InputBox(std::string_view, int) override { Refuse(); }
  void Quit() override { Refuse(); }
  std::string Value() const override { return name_; }

 private:
  [[noreturn]] static void Refuse() {
    throw host::HostError("The object invoked has disconnected from its clients.");
  }
  std::string name_;
};

}  // namespace

std::unique_ptr<host::Application> GetObject(std::string_view className,
                                             const InstanceRegistry& registry) {
  if (className == kHostClass) {
    if (std::optional<std::string> name = registry.FindOther()) {
      return std::make_unique<RunningInstance>(std::move(*name));
    }
  }
  throw host::HostError("ActiveX component can't create object");
}

}  // namespace orv::batch
