#pragma once

#include <memory>
#include <string_view>

#include "host/object_model.h"
#include "numfmt/locale.h"

namespace orv::batch {

// The host's class name.
inline constexpr std::string_view kHostClass = "Excel.Application";

// Makes and finds host instances by class name, as the automation layer's CreateObject and
// GetObject do. The window and the command-line tool use the built-in host; tests their own.
class HostProvider {
 public:
  virtual ~HostProvider() = default;
  // A new, invisible instance of `className`; throws host::HostError when it cannot be made.
  virtual std::unique_ptr<host::Application> CreateObject(std::string_view className) = 0;
  // The instance of `className` that already runs, by class alone; throws host::HostError when
  // none does.
  virtual std::unique_ptr<host::Application> GetObject(std::string_view className) = 0;
  // The regional settings the instances display cell texts in.
  virtual const numfmt::Locale& Locale() const = 0;
};

}  // namespace orv::batch
