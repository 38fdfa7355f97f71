#pragma once

// The soffice process a LibreOffice host talks to over a named pipe, and the UNO objects of
// that office the host needs: the remote component context and the desktop that loads
// documents.

#include <sys/types.h>

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <filesystem>
#include <mutex>
#include <string>

#include "host/libreoffice/libreoffice_host.h"

namespace orv::host {

class LibreOfficeProcess {
 public:
  // Starts soffice headless with a private profile pinned to English (United States), so that
  // codes in the system locale read as en-US codes, and connects to it.
  LibreOfficeProcess();
  ~LibreOfficeProcess();
  LibreOfficeProcess(const LibreOfficeProcess&) = delete;
  LibreOfficeProcess& operator=(const LibreOfficeProcess&) = delete;

  const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }
  // A folder of this office's own, removed with it, for files it writes before they are
  // moved into place.
  const std::filesystem::path& scratch() const { return scratch_; }
  // Held for every exchange with the office: instances on several threads share it, and
  // LibreOffice can hang for good when two threads load documents into it at once.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> Exclusive() {
    return std::unique_lock<std::recursive_mutex>(calls_);
  }

 private:
  void Connect(const std::string& pipeName);
  void End();

  std::filesystem::path root_;
  std::filesystem::path scratch_;
  std::string pipeName_;
  pid_t pid_ = -1;
  std::recursive_mutex calls_;
  css::uno::Reference<css::uno::XComponentContext> remote_;
  css::uno::Reference<css::frame::XDesktop2> desktop_;
};

// The text of a UNO exception, in UTF-8.
std::string UnoMessage(const css::uno::Exception& e);
// UTF-8 to and from UNO strings.
rtl::OUString ToOUString(std::string_view text);
std::string ToUtf8(const rtl::OUString& text);

}  // namespace orv::host
