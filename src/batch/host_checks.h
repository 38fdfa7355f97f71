#pragma once

// The checks that stand between the program and the host: installed, already running, and the
// new instance a batch run converts one workbook in.

#include <memory>
#include <string>
#include <string_view>

#include "batch/host_provider.h"
#include "batch/prompts.h"

namespace orv::batch {

// The name a running host's default property must read.
inline constexpr std::string_view kHostName = "Microsoft Excel";

inline constexpr std::string_view kNotInstalledMessage =
    "Excel is not installed on this computer. You need to have it installed to use this software.";

// The text of the running-host question.
std::string HostRunningQuestion();

// Makes an instance and drops it at once, without Quit; says kNotInstalledMessage when none
// can be made. Never fails.
void CheckHostInstalled(HostProvider& hosts, Prompts& prompts);

// True when an instance already runs and its default property reads exactly kHostName. Never
// fails: any error reads as no instance.
bool IsHostRunning(HostProvider& hosts);

// Asks whether to go on when a host instance already runs; true when the user chose not to.
bool WarnIfHostRunning(HostProvider& hosts, Prompts& prompts);

// A new, invisible instance with the workbook at `path` opened in it as its last workbook. On a
// failed open the instance is dropped without Quit and the host::HostError passes on.
std::unique_ptr<host::Application> OpenWorkbookInNewHost(HostProvider& hosts,
                                                         const std::string& path);

}  // namespace orv::batch
