#include "host/libreoffice/libreoffice_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "host/libreoffice/uno_names.h"

extern char** environ;

namespace orv::host {


namespace {

constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr auto kEndTimeout = std::chrono::seconds(15);

// soffice on PATH, with links resolved: the program folder holds the UNO bootstrap files.
std::string FindSoffice() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/soffice";
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) {
      char resolved[PATH_MAX];
      if (::realpath(candidate.c_str(), resolved) != nullptr) return resolved;
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

// The local side of the bridge, made once per process: disposing a UNO context and making
// another is not something the runtime supports well.
Reference<css::uno::XComponentContext> LocalContext(const std::string& programDir) {
  static std::mutex mutex;
  static Reference<css::uno::XComponentContext> context;
  std::lock_guard<std::mutex> lock(mutex);
  if (!context.is()) {
    // The bridge needs the office's types (the URE's and the office API's) and the URE's
    // services; nothing else of the office's configuration.
    const std::string dir = "file://" + programDir;
    rtl::Bootstrap::set("URE_INTERNAL_LIB_DIR", ToOUString(dir));
    rtl::Bootstrap::set("UNO_TYPES", ToOUString(dir + "/types.rdb " + dir + "/types/offapi.rdb"));
    rtl::Bootstrap::set("UNO_SERVICES", ToOUString(dir + "/services.rdb"));
    context = cppu::defaultBootstrap_InitialComponentContext();
  }
  return context;
}

constexpr const char* kProfileSettings =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
    R"(<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooLocale" oor:op="fuse"><value>en-US</value></prop></item>)"
    R"(<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>en-US</value></prop></item>)"
    R"(<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseLocking" oor:op="fuse"><value>false</value></prop></item>)"
    "</oor:items>\n";

}  // namespace

std::string UnoMessage(const css::uno::Exception& e) {
  std::string text = ToUtf8(e.Message);
  return text.empty() ? "LibreOffice reported an error" : text;
}

rtl::OUString ToOUString(std::string_view text) {
  return rtl::OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

std::string ToUtf8(const rtl::OUString& text) {
  const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
  return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

bool LibreOfficeInstalled() { return !FindSoffice().empty(); }

std::string LibreOfficeInstallHint() {
  return "install LibreOffice Calc (Debian packages libreoffice-calc-nogui and ure)";
}

std::shared_ptr<LibreOfficeProcess> StartLibreOffice() {
  // One office serves every instance of the process while any of them holds it: a start costs
  // seconds, and documents of one office are independent of each other.
  static std::mutex mutex;
  static std::weak_ptr<LibreOfficeProcess> running;
  std::lock_guard<std::mutex> lock(mutex);
  if (std::shared_ptr<LibreOfficeProcess> office = running.lock()) return office;
  auto office = std::make_shared<LibreOfficeProcess>();
  running = office;
  return office;
}

LibreOfficeProcess::LibreOfficeProcess() {
  const std::string soffice = FindSoffice();
  if (soffice.empty()) throw HostError("LibreOffice is not installed: " + LibreOfficeInstallHint());
  std::string pattern = (std::filesystem::temp_directory_path() / "orv-office-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw HostError("LibreOffice cannot be started: no temporary folder for its profile");
  }
  root_ = pattern;
  scratch_ = root_ / "save";
  std::filesystem::create_directories(root_ / "profile" / "user");
  std::filesystem::create_directories(scratch_);
  std::ofstream(root_ / "profile" / "user" / "registrymodifications.xcu") << kProfileSettings;

  pipeName_ = "orv-office-" + std::to_string(::getpid()) + "-" +
                               root_.filename().string().substr(11);
  std::vector<std::string> args = {
      soffice,
      "-env:UserInstallation=file://" + (root_ / "profile").string(),
      "--headless",
      "--invisible",
      "--norestore",
      "--nologo",
      "--nodefault",
      "--nolockcheck",
      "--accept=pipe,name=" + pipeName_ + ";urp;StarOffice.ComponentContext"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // A process group of its own: soffice starts soffice.bin as its child, and a kill must
  // reach both.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int spawned =
      ::posix_spawn(&pid_, soffice.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    pid_ = -1;
    End();
    throw HostError("LibreOffice cannot be started (" + soffice + ")");
  }
  try {
    Connect(pipeName_);
  } catch (...) {
    if (pid_ > 0) ::kill(-pid_, SIGKILL);
    End();
    throw;
  }
}

void LibreOfficeProcess::Connect(const std::string& pipeName) {
  const std::string programDir = std::filesystem::path(FindSoffice()).parent_path().string();
  Reference<css::uno::XComponentContext> local;
  try {
    local = LocalContext(programDir);
  } catch (const css::uno::Exception& e) {
    throw HostError("LibreOffice's UNO runtime cannot be started: " + UnoMessage(e));
  }
  const Reference<css::bridge::XUnoUrlResolver> resolver =
      css::bridge::UnoUrlResolver::create(local);
  const rtl::OUString url =
      ToOUString("uno:pipe,name=" + pipeName + ";urp;StarOffice.ComponentContext");
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  for (;;) {
    try {
      remote_.set(resolver->resolve(url), UNO_QUERY_THROW);
      desktop_ = css::frame::Desktop::create(remote_);
      return;
    } catch (const css::connection::NoConnectException&) {
      // Not listening yet.
    } catch (const css::uno::Exception& e) {
      throw HostError("LibreOffice cannot be reached: " + UnoMessage(e));
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw HostError("LibreOffice ended while starting");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw HostError("LibreOffice did not answer within a minute of starting");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

LibreOfficeProcess::~LibreOfficeProcess() {
  if (desktop_.is()) {
    try {
      desktop_->terminate();
    } catch (const css::uno::Exception&) {
      // The connection drops as the office ends; the process is waited for below.
    }
  }
  desktop_.clear();
  remote_.clear();
  End();
}

void LibreOfficeProcess::End() {
  if (pid_ > 0) {
    const auto deadline = std::chrono::steady_clock::now() + kEndTimeout;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
  }
  std::error_code ec;
  // A killed office leaves its pipe's socket behind.
  if (!pipeName_.empty()) {
    std::filesystem::remove(std::filesystem::temp_directory_path() /
                                ("OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipeName_),
                            ec);
  }
  if (!root_.empty()) {
    std::filesystem::remove_all(root_, ec);
  }
}

}  // namespace orv::host
