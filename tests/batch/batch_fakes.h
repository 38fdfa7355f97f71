#pragma once

// Scripted stand-ins for the window and the host: message boxes with answers given in advance,
// a pointer that remembers its values, choices that can change between files, and a host
// provider over the fake host's disk.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/host_provider.h"
#include "batch/prompts.h"
#include "convert/conversion_options.h"
#include "convert/fake_host.h"

namespace orv::testing {

struct ShownMessage {
  std::string text;
  batch::Buttons buttons;
  batch::Icon icon;
  std::string title;
};

class ScriptedPrompts : public batch::Prompts {
 public:
  batch::Answer Message(std::string_view text, batch::Buttons buttons, batch::Icon icon,
                        std::string_view title) override {
    shown.push_back({std::string(text), buttons, icon, std::string(title)});
    if (!answers.empty()) {
      const batch::Answer a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons == batch::Buttons::YesNo ? batch::Answer::Yes : batch::Answer::Ok;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& m : shown) out.push_back(m.text);
    return out;
  }

  std::vector<ShownMessage> shown;
  std::deque<batch::Answer> answers;  // for YesNo boxes; Yes / Ok when none is left
};

class PointerLog : public batch::MousePointer {
 public:
  void Set(int value) override { values.push_back(value); }
  std::vector<int> values;
};

class WindowChoices : public convert::ConversionOptions {
 public:
  convert::OutputMode Output() const override { return mode; }
  convert::PickerValues Pickers() const override { return pickers; }
  convert::Scope ApplyTo() const override {
    ++scopeReads;
    return scopeFor ? scopeFor(scopeReads) : scope;
  }

  convert::OutputMode mode = convert::OutputMode::Formatted;
  convert::PickerValues pickers = convert::DefaultPickerValues();
  convert::Scope scope = convert::Scope::Workbook;
  std::function<convert::Scope(int read)> scopeFor;  // overrides `scope` when set
  mutable int scopeReads = 0;
};

class FakeHosts : public batch::HostProvider {
 public:
  std::unique_ptr<host::Application> CreateObject(std::string_view className) override {
    log.push_back("create " + std::string(className));
    if (!installed || className != batch::kHostClass) {
      throw host::HostError("ActiveX component can't create object");
    }
    return std::make_unique<FakeApplication>(&disk, &log, &marks);
  }
  std::unique_ptr<host::Application> GetObject(std::string_view className) override {
    log.push_back("attach " + std::string(className));
    if (!running) throw host::HostError("ActiveX component can't create object");
    auto app = std::make_unique<FakeApplication>(&disk, nullptr);
    app->value = *running;
    return app;
  }
  const numfmt::Locale& Locale() const override { return numfmt::Locale::EnglishUS(); }

  FakeDisk disk;
  CallLog log;
  std::vector<std::optional<MarkedBlock>> marks;  // answers to the range prompts, in turn
  bool installed = true;
  std::optional<std::string> running;  // the default property of an instance already open
};

}  // namespace orv::testing
