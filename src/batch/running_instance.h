#pragma once

#include <memory>
#include <string_view>

#include "batch/instance_registry.h"
#include "host/object_model.h"

namespace orv::batch {

// GetObject for the built-in host: a reference to a live instance that another process of this
// user registered. It answers its default property only; driving another process's instance
// is not possible, and every other member throws host::HostError. Throws host::HostError
// ("ActiveX component can't create object") for another class or when no instance runs.
std::unique_ptr<host::Application> GetObject(std::string_view className,
                                             const InstanceRegistry& registry = InstanceRegistry());

}  // namespace orv::batch
