#pragma once

#include "host/object_model.h"

class QWidget;

namespace orv::app {

// The host's window and range prompt for the built-in host: the prompt shows the workbook's
// worksheets as grids, the user marks a block with the mouse (or types its reference) and
// confirms; cancelling gives no range.
class BlockPrompt final : public host::HostUi {
 public:
  explicit BlockPrompt(QWidget* owner) : owner_(owner) {}

  void SetVisible(host::Application& app, bool visible) override;
  host::Range PromptForRange(host::Application& app, std::string_view prompt) override;

 private:
  QWidget* owner_;
};

}  // namespace orv::app
