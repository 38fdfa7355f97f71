#pragma once

// What every host instance does alike: visibility and the range prompt through the window's
// HostUi (with this instance), the open workbooks by number, and the refusal of every call
// after Quit, as automation reports it.

#include <string_view>
#include <vector>

#include "host/object_model.h"

namespace orv::host {

class HostInstance : public Application, private ::orv::host::Workbooks {
 public:
  explicit HostInstance(const HostOptions& options) : options_(options) {}

  ::orv::host::Workbooks& Workbooks() override { return *this; }
  bool Visible() const override { return visible_; }
  void Visible(bool visible) override;
  Range InputBox(std::string_view prompt, int type) override;
  // Closes every workbook (CloseAll), hides the instance and refuses any later call.
  void Quit() override;

 protected:
  const HostOptions& options() const { return options_; }
  // Opens `path` and keeps what it needs to close it; the instance has checked it still runs.
  virtual Workbook& OpenWorkbook(const std::string& path) = 0;
  // Closes the workbooks and lets go of the hosts behind them.
  virtual void CloseAll() = 0;

 private:
  Workbook& Open(const std::string& path) override;
  int count() const override { return static_cast<int>(books_.size()); }
  Workbook& operator()(int index) override;
  void RequireRunning() const;

  HostOptions options_;
  std::vector<Workbook*> books_;  // in the order they were opened
  bool visible_ = false;
  bool quit_ = false;
};

}  // namespace orv::host
