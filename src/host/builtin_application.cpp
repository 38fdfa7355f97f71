#include "host/builtin_application.h"

#include "host/builtin_workbook.h"
#include "host/lock_files.h"

namespace orv::host {

std::unique_ptr<Application> CreateBuiltinApplication(const HostOptions& options) {
  return std::make_unique<BuiltinApplication>(options);
}

BuiltinApplication::BuiltinApplication(const HostOptions& options) : options_(options) {}

BuiltinApplication::~BuiltinApplication() = default;

void BuiltinApplication::RequireRunning() const {
  // What automation reports for a call on an instance that has ended.
  if (quit_) throw HostError("The remote procedure call failed: the host instance has quit");
}

void BuiltinApplication::Visible(bool visible) {
  RequireRunning();
  visible_ = visible;
  if (options_.ui != nullptr) options_.ui->SetVisible(*this, visible);
}

Range BuiltinApplication::InputBox(std::string_view prompt, int type) {
  RequireRunning();
  if (type != 8 || options_.ui == nullptr) return Range();
  return options_.ui->PromptForRange(*this, prompt);
}

void BuiltinApplication::Quit() {
  books_.clear();
  if (visible_ && options_.ui != nullptr) options_.ui->SetVisible(*this, false);
  visible_ = false;
  quit_ = true;
}

Workbook& BuiltinApplication::Open(const std::string& path) {
  RequireRunning();
  LockFiles::RefuseIfOpenElsewhere(path);
  books_.push_back(std::make_unique<BuiltinWorkbook>(path, options_));
  return *books_.back();
}

Workbook& BuiltinApplication::operator()(int index) {
  RequireRunning();
  if (index < 1 || index > count()) {
    throw HostError("Subscript out of range: workbook " + std::to_string(index) + " of " +
                    std::to_string(count()));
  }
  return *books_[static_cast<std::size_t>(index - 1)];
}

}  // namespace orv::host
