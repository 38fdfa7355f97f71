#include "batch/batch_run.h"

#include <memory>
#include <string>

#include "batch/host_checks.h"
#include "batch/run_journal.h"
#include "convert/range_conversion.h"
#include "host/object_model.h"

namespace orv::batch {
namespace {

// What the automation layer says when a member is called on no object: the state of a file
// whose open failed.
template <class T>
T& Require(T* object) {
  if (object == nullptr) throw host::HostError("Object variable or With block variable not set");
  return *object;
}

// Counts the date cells a run changes.
class CellCount final : public convert::ConversionObserver {
 public:
  bool WillChange(const host::Range&, std::string_view, std::string_view) override { return true; }
  void Changed(const host::Range&, std::string_view, std::string_view) override { ++cells; }
  int cells = 0;
};

}  // namespace

// The working state of one run. A file starts with no host, workbook or block.
struct BatchRun::State {
  State(const convert::ConversionOptions& options, const numfmt::Locale& locale)
      : dates(locale), context{options, dates, &changed} {}

  void ReleaseFile() {
    block = host::Range();
    workbook = nullptr;
    host.reset();
  }

  convert::DateTextReader dates;
  CellCount changed;
  const convert::ConversionContext context;
  // What the saved files hold: date cells of a file whose save failed do not count.
  int savedFiles = 0;
  int savedCells = 0;
  int cellsBeforeFile = 0;
  int count = 0;
  int position = 1;
  bool stopped = false;
  std::string path;
  std::unique_ptr<host::Application> host;
  host::Workbook* workbook = nullptr;
  host::Range block;
};

BatchRun::BatchRun(const filelist::FileList& files, const convert::ConversionOptions& options,
                   HostProvider& hosts, Prompts& prompts, MousePointer& pointer,
                   RunProgress* progress)
    : files_(files),
      options_(options),
      hosts_(hosts),
      prompts_(prompts),
      pointer_(pointer),
      progress_(progress) {}

void BatchRun::Run() {
  State state(options_, hosts_.Locale());
  RunSteps(kHandlerName, Steps(state), prompts_);
}

std::vector<Step> BatchRun::Steps(State& s) {
  using convert::Scope;
  auto hourglass = [this] { pointer_.Set(kHourglassPointer); };
  // The steps refer to the run's state and this handler's members only; both outlive the table.
  return {
      {102, [&] { return files_.Count() == 0 ? Next::GoTo(158) : Next::GoOn(); }},
      {104, hourglass},
      {106, [&] { return WarnIfHostRunning(hosts_, prompts_) ? Next::GoTo(156) : Next::GoOn(); }},
      {108,
       [&] {
         s.count = files_.Count();
         s.position = 1;
         // No file is replaced that the journal could not give back.
         if (journal_ != nullptr) {
           try {
             journal_->BeginRun(DescribeRun(options_));
           } catch (const journal::JournalError& e) {
             ShowErrorReport(prompts_, e.what(), kHandlerName, 108);
             return Next::GoTo(156);
           }
         }
         return s.position > s.count ? Next::GoTo(154) : Next::GoOn();
       }},
      {110,
       [&] {
         s.ReleaseFile();
         s.path = files_.EntryAt(s.position);
         s.cellsBeforeFile = s.changed.cells;
         if (progress_ != nullptr) progress_->Working(s.position, s.count, s.path);
       }},
      {112, hourglass},
      {114, [&] { s.host = OpenWorkbookInNewHost(hosts_, s.path); }},
      {116, hourglass},
      {118,
       [&] {
         host::Workbooks& books = Require(s.host.get()).Workbooks();
         s.workbook = &books(books.count());
       }},
      {120, hourglass},
      {122, [&] { return options_.ApplyTo() == Scope::Workbook ? Next::GoOn() : Next::GoTo(126); }},
      {124, [&] { convert::ConvertWorkbook(Require(s.workbook), s.context); }, Next::GoTo(142)},
      {126,
       [&] { return options_.ApplyTo() == Scope::ActiveSheet ? Next::GoOn() : Next::GoTo(132); }},
      {128, hourglass},
      {130, [&] { convert::ConvertActiveSheet(Require(s.workbook), s.context); }, Next::GoTo(142)},
      {132, [&] { return options_.ApplyTo() == Scope::Block ? Next::GoOn() : Next::GoTo(142); }},
      {134, hourglass},
      {136, [&] { Require(s.host.get()).Visible(true); }},
      {138,
       [&] {
         const host::Range marked = Require(s.host.get()).InputBox(kBlockPrompt, kRangeInput);
         // A cancelled prompt gives no range, which cannot be taken as the block.
         if (marked.IsNothing()) throw host::HostError("Object required");
         s.block = marked;
       }},
      {140, [&] { convert::ConvertBlock(s.block, s.context); }},
      {142,
       [&] {
         Require(s.workbook).Save();
         ++s.savedFiles;
         s.savedCells += s.changed.cells - s.cellsBeforeFile;
       }},
      {144,
       [&] {
         Require(s.host.get()).Quit();
         s.ReleaseFile();
       }},
      {146,
       [&] {
         if (journal_ != nullptr && journal_->Broken()) return Next::GoTo(156);
         if (progress_ != nullptr && progress_->StopAfterFile()) {
           s.stopped = true;
           return Next::GoTo(154);
         }
         return ++s.position <= s.count ? Next::GoTo(110) : Next::GoOn();
       }},
      {154,
       [&] {
         if (journal_ != nullptr) journal_->EndRun(s.savedCells, s.savedFiles);
         if (s.stopped) {
           progress_->Stopped(s.savedCells, s.savedFiles, s.position - s.savedFiles,
                              s.count - s.position);
           return;
         }
         if (progress_ != nullptr) progress_->Finished(s.savedCells, s.savedFiles, s.count - s.savedFiles);
         prompts_.Message(kDoneMessage, Buttons::Ok, Icon::None, kAppTitle);
       }},
      {156, [&] { pointer_.Set(kDefaultPointer); }, Next::End()},
      {158, [&] { prompts_.Message(kNoFilesMessage, Buttons::Ok, Icon::None, kAppTitle); }},
  };
}

}  // namespace orv::batch
