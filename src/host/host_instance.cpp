#include "host/host_instance.h"

#include <string>

namespace orv::host {

void HostInstance::Visible(bool visible) {
  RequireRunning();
  visible_ = visible;
  if (options_.ui != nullptr) options_.ui->SetVisible(*this, visible);
}

Range HostInstance::InputBox(std::string_view prompt, int type) {
  RequireRunning();
  if (type != 8 || options_.ui == nullptr) return Range();
  return options_.ui->PromptForRange(*this, prompt);
}

void HostInstance::Quit() {
  books_.clear();
  CloseAll();
  if (visible_ && options_.ui != nullptr) options_.ui->SetVisible(*this, false);
  visible_ = false;
  quit_ = true;
}

Workbook& HostInstance::Open(const std::string& path) {
  RequireRunning();
  Workbook& book = OpenWorkbook(path);
  books_.push_back(&book);
  return book;
}

Workbook& HostInstance::operator()(int index) {
  RequireRunning();
  if (index < 1 || index > count()) {
    throw HostError("Subscript out of range: workbook " + std::to_string(index) + " of " +
                    std::to_string(count()));
  }
  return *books_[static_cast<std::size_t>(index - 1)];
}

void HostInstance::RequireRunning() const {
  if (quit_) throw HostError("The remote procedure call failed: the host instance has quit");
}

}  // namespace orv::host
