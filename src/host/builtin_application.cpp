#include "host/builtin_application.h"

#include "host/builtin_workbook.h"
#include "host/lock_files.h"

namespace orv::host {

std::unique_ptr<Application> CreateBuiltinApplication(const HostOptions& options) {
  return std::make_unique<BuiltinApplication>(options);
}

BuiltinApplication::BuiltinApplication(const HostOptions& options) : HostInstance(options) {}

BuiltinApplication::~BuiltinApplication() = default;

Workbook& BuiltinApplication::OpenWorkbook(const std::string& path) {
  LockFiles::RefuseIfOpenElsewhere(path);
  books_.push_back(std::make_unique<BuiltinWorkbook>(path, options()));
  return *books_.back();
}

}  // namespace orv::host
