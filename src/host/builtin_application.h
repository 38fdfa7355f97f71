#pragma once

// The built-in host instance: the workbooks it opens (visibility, the range prompt and the
// rest come from HostInstance).

#include <memory>
#include <vector>

#include "host/host_instance.h"

namespace orv::host {

class BuiltinWorkbook;

class BuiltinApplication : public HostInstance {
 public:
  explicit BuiltinApplication(const HostOptions& options);
  ~BuiltinApplication() override;

 private:
  Workbook& OpenWorkbook(const std::string& path) override;
  void CloseAll() override { books_.clear(); }

  std::vector<std::unique_ptr<BuiltinWorkbook>> books_;
};

}  // namespace orv::host
