#include "host/libreoffice/libreoffice_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "host/libreoffice/uno_names.h"

extern char** environ;

namespace orv::host {


namespace {

constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr auto kEndTimeout = std::chrono::seconds(15);
// How often a waiting caller tells its progress: a window turns its events then.
constexpr auto kTickInterval = std::chrono::milliseconds(25);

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
    // Stored results come back as stored: no recalculation on load (1 = never) of OpenDocument
    // and Office Open XML files. The .xls import has no such setting: it keeps the results its
    // FORMULA records store. Volatile functions are computed anew whatever the setting.
    R"(<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>1</value></prop></item>)"
    R"(<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>1</value></prop></item>)"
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

std::shared_ptr<LibreOfficeProcess> StartLibreOffice(HostProgress* progress) {
  // One office serves every instance of the process while any of them holds it: a start costs
  // seconds, and documents of one office are independent of each other.
  static std::mutex mutex;
  static std::weak_ptr<LibreOfficeProcess> running;
  std::lock_guard<std::mutex> lock(mutex);
  // A killed or crashed office is not handed out again: the next file gets a new one.
  if (std::shared_ptr<LibreOfficeProcess> office = running.lock(); office && office->Alive()) {
    return office;
  }
  auto office = std::make_shared<LibreOfficeProcess>(progress);
  running = office;
  return office;
}

LibreOfficeProcess::LibreOfficeProcess(HostProgress* progress) : progress_(progress) {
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
  std::filesystem::create_directories(root_ / "tmp");
  std::ofstream(root_ / "profile" / "user" / "registrymodifications.xcu") << kProfileSettings;
  // The office's own temporary files go into our folder too: an office that is killed leaves
  // them behind, and removing our folder then removes them.
  std::vector<std::string> environment = {"TMPDIR=" + (root_ / "tmp").string()};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).rfind("TMPDIR=", 0) != 0) environment.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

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
      ::posix_spawn(&pid_, soffice.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    pid_ = -1;
    End();
    throw HostError("LibreOffice cannot be started (" + soffice + ")");
  }
  group_ = pid_;
  WatchOverTheOffice();
  worker_ = std::thread([this] { Work(); });
  workerId_ = worker_.get_id();
  try {
    Connect(pipeName_);
  } catch (...) {
    Kill();
    StopWorker();
    End();
    throw;
  }
}

// The office must not outlive this process, even one killed with SIGKILL, which runs no code
// of ours: a small child of ours, in a process group of its own (so that a signal to our group
// does not take it too), holds the read end of a pipe whose only write end is ours. When this
// process ends, however it ends, the write end closes, the read sees the end of the pipe, and
// the child kills the office's group. A normal end writes a byte first, and the child leaves
// the office alone: by then it has ended and its group id may belong to another process.
// After a kill the child also removes the office's temporary folder (its profile), which no
// code of ours would remove otherwise: once the office's processes are gone, or after five
// seconds, it becomes `rm -rf` of that folder.
void LibreOfficeProcess::WatchOverTheOffice() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t group = group_;
  // Made before the fork: the child may not allocate.
  std::string rm = "/bin/rm";
  std::string options = "-rf";
  std::string endOfOptions = "--";
  std::string folder = root_.string();
  char* const removal[] = {rm.data(), options.data(), endOfOptions.data(), folder.data(), nullptr};
  char* const noEnvironment[] = {nullptr};
  const pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls from here on: the parent has threads.
    ::setpgid(0, 0);
    if (fds[0] > 0) ::close_range(0, static_cast<unsigned>(fds[0] - 1), 0);
    ::close_range(static_cast<unsigned>(fds[0] + 1), ~0U, 0);
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    char byte = 0;
    ssize_t got = 0;
    do {
      got = ::read(fds[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      ::kill(-group, SIGKILL);
      const struct timespec pause = {0, 10 * 1000 * 1000};
      for (int i = 0; i < 500 && ::kill(-group, 0) == 0; ++i) ::nanosleep(&pause, nullptr);
      ::execve(removal[0], removal, noEnvironment);
    }
    ::_exit(0);
  }
  ::close(fds[0]);
  if (child < 0) {
    ::close(fds[1]);
    return;
  }
  guardian_ = child;
  guardianPipe_ = fds[1];
}

void LibreOfficeProcess::Work() {
  std::unique_lock<std::mutex> lock(jobMutex_);
  for (;;) {
    jobChanged_.wait(lock, [this] { return stopping_ || (job_ != nullptr && !jobDone_); });
    if (stopping_) return;
    const std::function<void()>* job = job_;
    lock.unlock();
    std::exception_ptr error;
    try {
      (*job)();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    jobError_ = error;
    jobDone_ = true;
    jobChanged_.notify_all();
  }
}

void LibreOfficeProcess::StopWorker() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(jobMutex_);
    stopping_ = true;
  }
  jobChanged_.notify_all();
  worker_.join();
}

bool LibreOfficeProcess::Await(const std::function<void()>& call, HostProgress* progress,
                               double limitSeconds, std::exception_ptr& error) {
  std::unique_lock<std::mutex> lock(jobMutex_);
  job_ = &call;
  jobDone_ = false;
  jobError_ = nullptr;
  jobChanged_.notify_all();
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(std::max(limitSeconds, 0.0)));
  bool killed = false;
  // Told at once too: the caller's own work since its last call counts against the same wait.
  if (progress != nullptr) {
    lock.unlock();
    progress->Tick(-1);
    lock.lock();
  }
  while (!jobDone_) {
    if (jobChanged_.wait_for(lock, kTickInterval, [this] { return jobDone_; })) {
      break;
    }
    if (progress != nullptr) {
      lock.unlock();
      progress->Tick(-1);
      lock.lock();
    }
    // A killed office's pipe closes, and the bridge ends the call with an exception.
    if (!killed && std::chrono::steady_clock::now() >= deadline) {
      Kill();
      killed = true;
    }
  }
  error = jobError_;
  job_ = nullptr;
  jobDone_ = false;
  jobError_ = nullptr;
  return !killed;
}

// After a failed call: is the office still there? A crashed office's bridge fails at once.
bool LibreOfficeProcess::Answers() {
  int status = 0;
  if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  const std::function<void()> probe = [this] { remote_->getServiceManager(); };
  std::exception_ptr error;
  return Await(probe, nullptr, 10, error) && error == nullptr;
}

void LibreOfficeProcess::Kill() {
  dead_ = true;
  if (group_ > 0) ::kill(-group_, SIGKILL);
}

void LibreOfficeProcess::Call(const std::function<void()>& call, HostProgress* progress,
                              double limitSeconds, const std::string& file) {
  if (std::this_thread::get_id() == workerId_) {
    call();
    return;
  }
  std::lock_guard<std::recursive_mutex> exclusive(calls_);
  const std::string named = file.empty() ? std::string() : " while working on \"" + file + "\"";
  if (job_ != nullptr) {
    // Only a progress callback can get here: it runs on this thread during a call.
    throw HostError("LibreOffice is busy with another call" + named, file);
  }
  if (dead_) {
    throw HostError("LibreOffice has stopped (killed after it stopped answering, or ended by "
                    "itself); the file is left as it is",
                    file);
  }
  std::exception_ptr error;
  if (!Await(call, progress, limitSeconds, error)) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", limitSeconds);
    throw HostError("LibreOffice did not answer within " + std::string(seconds) + " s" + named +
                        ", so it was stopped; the file is left as it is, and the next file gets "
                        "a new office",
                    file);
  }
  if (error == nullptr) return;
  if (!Answers()) {
    Kill();
    throw HostError("LibreOffice ended" + named +
                        " (it crashed or was killed); the file is left as it is, and the next "
                        "file gets a new office",
                    file);
  }
  std::rethrow_exception(error);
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
    bool listening = false;
    const std::function<void()> attempt = [&] {
      try {
        remote_.set(resolver->resolve(url), UNO_QUERY_THROW);
        desktop_ = css::frame::Desktop::create(remote_);
        listening = true;
      } catch (const css::connection::NoConnectException&) {
        // Not listening yet.
      } catch (const css::uno::Exception& e) {
        throw HostError("LibreOffice cannot be reached: " + UnoMessage(e));
      }
    };
    // An office that accepts the connection and then stops answering is killed.
    const double left =
        std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    std::exception_ptr error;
    if (!Await(attempt, progress_, left, error)) {
      throw HostError("LibreOffice did not answer within a minute of starting");
    }
    if (error != nullptr) std::rethrow_exception(error);
    if (listening) return;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw HostError("LibreOffice ended while starting");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw HostError("LibreOffice did not answer within a minute of starting");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (progress_ != nullptr) progress_->Tick(-1);
  }
}

LibreOfficeProcess::~LibreOfficeProcess() {
  if (desktop_.is() && !dead_) {
    const std::function<void()> terminate = [this] {
      try {
        desktop_->terminate();
      } catch (const css::uno::Exception&) {
        // The connection drops as the office ends; the process is waited for below.
      }
    };
    std::exception_ptr error;
    Await(terminate, progress_, std::chrono::duration<double>(kEndTimeout).count(), error);
  }
  StopWorker();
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
        ::kill(-group_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (progress_ != nullptr) progress_->Tick(-1);
    }
    pid_ = -1;
  }
  if (dead_ && group_ > 0) ::kill(-group_, SIGKILL);  // soffice.bin, should it outlive oosplash
  if (guardianPipe_ >= 0) {
    [[maybe_unused]] const ssize_t wrote = ::write(guardianPipe_, "q", 1);
    ::close(guardianPipe_);
    guardianPipe_ = -1;
  }
  if (guardian_ > 0) {
    int status = 0;
    ::waitpid(guardian_, &status, 0);
    guardian_ = -1;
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
