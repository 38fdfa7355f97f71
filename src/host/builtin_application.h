#pragma once

// The built-in host instance: its open workbooks, its visibility and its range prompt (both
// through the window's HostUi when there is one).

#include <memory>
#include <vector>

#include "host/object_model.h"

namespace orv::host {

class BuiltinWorkbook;

class BuiltinApplication : public Application, private ::orv::host::Workbooks {
 public:
  explicit BuiltinApplication(const HostOptions& options);
  ~BuiltinApplication() override;

  ::orv::host::Workbooks& Workbooks() override { return *this; }
  bool Visible() const override { return visible_; }
  void Visible(bool visible) override;
  Range InputBox(std::string_view prompt, int type) override;
  void Quit() override;

 private:
  Workbook& Open(const std::string& path) override;
  int count() const override { return static_cast<int>(books_.size()); }
  Workbook& operator()(int index) override;
  void RequireRunning() const;

  HostOptions options_;
  std::vector<std::unique_ptr<BuiltinWorkbook>> books_;
  bool visible_ = false;
  bool quit_ = false;
};

}  // namespace orv::host
