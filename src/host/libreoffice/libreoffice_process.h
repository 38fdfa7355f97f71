#pragma once

// The soffice process a LibreOffice host talks to over a named pipe, and the UNO objects of
// that office the host needs: the remote component context and the desktop that loads
// documents.

#include <sys/types.h>

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "host/libreoffice/libreoffice_host.h"
#include "host/object_model.h"

namespace orv::host {

class LibreOfficeProcess {
 public:
  // Starts soffice headless with a private profile pinned to English (United States), so that
  // codes in the system locale read as en-US codes, and connects to it. `progress` (when given)
  // is told every 25 ms while the office starts and while it ends.
  explicit LibreOfficeProcess(HostProgress* progress = nullptr);
  ~LibreOfficeProcess();
  LibreOfficeProcess(const LibreOfficeProcess&) = delete;
  LibreOfficeProcess& operator=(const LibreOfficeProcess&) = delete;

  const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }
  // A folder of this office's own, removed with it, for files it writes before they are
  // moved into place.
  const std::filesystem::path& scratch() const { return scratch_; }
  // Runs `call`, an exchange with the office, on this office's own thread while the calling
  // thread waits, telling `progress` (when given) every 25 ms. One call at a time: instances on
  // several threads share the office, and LibreOffice can hang for good when two threads load
  // documents into it at once. A call made from inside a call runs at once.
  // When the office has not answered within `limitSeconds`, it is killed and HostError says so
  // for `file`; when it ended during the call (a crash), HostError says that. Either way the
  // office is dead from then on (Alive() is false) and every later call is refused.
  void Call(const std::function<void()>& call, HostProgress* progress, double limitSeconds,
            const std::string& file);
  // False once the office was killed or found to have ended.
  bool Alive() const { return !dead_; }
  // The process id of the soffice this object started (its process group's leader).
  pid_t pid() const { return pid_; }

 private:
  void Connect(const std::string& pipeName);
  void WatchOverTheOffice();
  void Work();
  void StopWorker();
  // Hands `call` to the office's thread and waits; false when it did not end within
  // `limitSeconds` and the office was killed. `error` is what the call threw.
  bool Await(const std::function<void()>& call, HostProgress* progress, double limitSeconds,
             std::exception_ptr& error);
  bool Answers();
  void Kill();
  void End();

  HostProgress* progress_;
  std::filesystem::path root_;
  std::filesystem::path scratch_;
  std::string pipeName_;
  pid_t pid_ = -1;
  pid_t group_ = -1;     // the office's process group: soffice, oosplash and soffice.bin
  pid_t guardian_ = -1;  // ends the office when this process ends, however it ends
  int guardianPipe_ = -1;
  std::recursive_mutex calls_;
  // The office's thread and the call handed to it.
  std::thread worker_;
  std::thread::id workerId_;
  std::mutex jobMutex_;
  std::condition_variable jobChanged_;
  const std::function<void()>* job_ = nullptr;
  bool jobDone_ = false;
  bool stopping_ = false;
  std::exception_ptr jobError_;
  std::atomic<bool> dead_{false};
  css::uno::Reference<css::uno::XComponentContext> remote_;
  css::uno::Reference<css::frame::XDesktop2> desktop_;
};

// The text of a UNO exception, in UTF-8.
std::string UnoMessage(const css::uno::Exception& e);
// UTF-8 to and from UNO strings.
rtl::OUString ToOUString(std::string_view text);
std::string ToUtf8(const rtl::OUString& text);

}  // namespace orv::host
