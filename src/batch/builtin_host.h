#pragma once

#include <memory>
#include <string_view>

#include "batch/host_provider.h"
#include "batch/instance_registry.h"
#include "host/object_model.h"

namespace orv::batch {

// CreateObject for the built-in host: kHostClass gives a new, invisible built-in instance that
// is registered as live in `registry` until it quits or is released; any other class throws
// host::HostError ("ActiveX component can't create object").
std::unique_ptr<host::Application> CreateObject(
    std::string_view className, const host::HostOptions& options = {},
    const InstanceRegistry& registry = InstanceRegistry());

// The built-in host as the window and the command-line tool reach it.
class BuiltinHostProvider : public HostProvider {
 public:
  explicit BuiltinHostProvider(host::HostOptions options = {},
                               InstanceRegistry registry = InstanceRegistry());

  std::unique_ptr<host::Application> CreateObject(std::string_view className) override;
  std::unique_ptr<host::Application> GetObject(std::string_view className) override;
  const numfmt::Locale& Locale() const override { return options_.locale; }

 private:
  host::HostOptions options_;
  InstanceRegistry registry_;
};

}  // namespace orv::batch
