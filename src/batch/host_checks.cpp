#include "batch/host_checks.h"

#include <exception>

namespace orv::batch {

std::string HostRunningQuestion() {
  std::string text = "Excel may be open. It is recommended that you close Excel first.";
  text += '\r';
  text += "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.";
  text += "\r\n\r\n";
  text += "Would you like to proceed anyway?";
  return text;
}

void CheckHostInstalled(HostProvider& hosts, Prompts& prompts) {
  std::unique_ptr<host::Application> app;
  try {
    app = hosts.CreateObject(kHostClass);
  } catch (...) {
    // A failed creation counts as no object.
  }
  if (app == nullptr) {
    try {
      prompts.Message(kNotInstalledMessage, Buttons::Ok, Icon::None, kAppTitle);
    } catch (...) {
      // Nothing in this check may stop start-up.
    }
  }
  // Released here, without Quit.
}

bool IsHostRunning(HostProvider& hosts) {
  try {
    const std::unique_ptr<host::Application> running = hosts.GetObject(kHostClass);
    return running != nullptr && running->Value() == kHostName;
  } catch (...) {
    return false;
  }
}

bool WarnIfHostRunning(HostProvider& hosts, Prompts& prompts) {
  if (!IsHostRunning(hosts)) return false;
  return prompts.Message(HostRunningQuestion(), Buttons::YesNo, Icon::None, kAppTitle) !=
         Answer::Yes;
}

std::unique_ptr<host::Application> OpenWorkbookInNewHost(HostProvider& hosts,
                                                         const std::string& path) {
  std::unique_ptr<host::Application> app = hosts.CreateObject(kHostClass);
  if (app == nullptr) throw host::HostError("Object variable or With block variable not set");
  app->Workbooks().Open(path);
  return app;
}

}  // namespace orv::batch
