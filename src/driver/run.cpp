#include "driver/run.h"

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "dosservice/directory_search.h"
#include "dosservice/drive_directory.h"
#include "dosservice/run_stop.h"
#include "driver/command_tail.h"
#include "driver/console_screen.h"
#include "driver/failure_report.h"
#include "driver/run_check.h"
#include "platform/dos_names.h"
#include "reconcile/name_table.h"
#include "reconcile/report_fields.h"
#include "reconcile/report_file.h"

namespace velto {
namespace {

// Turns a device failure inside a system call into a run-time error, for as long as it lives.
class CriticalErrorHandlerInPlace : public CriticalErrorHandler {
 public:
  explicit CriticalErrorHandlerInPlace(FileSystem& file_system) : file_system_(file_system) {
    file_system_.SetCriticalErrorHandler(this);
  }
  ~CriticalErrorHandlerInPlace() override { file_system_.SetCriticalErrorHandler(nullptr); }
  CriticalErrorHandlerInPlace(const CriticalErrorHandlerInPlace&) = delete;
  CriticalErrorHandlerInPlace& operator=(const CriticalErrorHandlerInPlace&) = delete;

  [[noreturn]] void OnCriticalError(const CriticalFault& fault) override {
    RaiseRunError(CriticalErrorNumber(fault));
  }

 private:
  FileSystem& file_system_;
};

// The keyboard hook, in place for as long as it lives: however the run ends, the terminal's
// settings are put back.
class KeyboardHookInPlace {
 public:
  explicit KeyboardHookInPlace(Console& console) : console_(console) {
    console_.InstallKeyboardHook();
  }
  ~KeyboardHookInPlace() { console_.RemoveKeyboardHook(); }
  KeyboardHookInPlace(const KeyboardHookInPlace&) = delete;
  KeyboardHookInPlace& operator=(const KeyboardHookInPlace&) = delete;

 private:
  Console& console_;
};

// Where the run began: given back at its normal end.
struct StartPlace {
  char drive = 'C';
  std::optional<std::string> directory;  // nullopt when the system could not tell it
};

// The walk searches the current directory for every ordinary file.
constexpr std::string_view kEveryName = "*.*";
constexpr std::uint16_t kOrdinaryFiles = 0;

// The find services end a walk with 2 (file not found) or 18 (no more files). 3 (path not
// found) is the directory being walked gone (removed mid-run), and any other error a directory
// the system refuses to read (on POSIX one that may be entered but not listed): neither may
// pass for an empty one.
void RaiseIfRefused(DosStatus search) {
  switch (search.error) {
    case DosError::None:
    case DosError::FileNotFound:
    case DosError::NoMoreFiles:
      return;
    case DosError::PathNotFound:
      RaiseRunError(run_error::kPathNotFound);
    default:
      RaiseRunError(DiskRefusalNumber(search.error));
  }
}

// Ends a wait on outside input (a fifo, a terminal) for a break or a termination signal, for
// as long as it lives. Once the stop is under way, a wait of more than about a second ends as
// a device timeout, so that closing the files never holds the process.
class WaitCheckInPlace : public WaitCheck {
 public:
  WaitCheckInPlace(Platform& platform) : platform_(platform) {
    platform_.file_system.SetWaitCheck(this);
  }
  ~WaitCheckInPlace() override { platform_.file_system.SetWaitCheck(nullptr); }
  WaitCheckInPlace(const WaitCheckInPlace&) = delete;
  WaitCheckInPlace& operator=(const WaitCheckInPlace&) = delete;

  void WhileWaiting() override {
    StopOnBreakOrSignal(platform_.console.Requests());
    if (stop_began_ != 0 && platform_.clock.MonotonicNanoseconds() - stop_began_ > kStopWait) {
      RaiseRunError(run_error::kDeviceTimeout);
    }
  }

  void BeginStop() { stop_began_ = platform_.clock.MonotonicNanoseconds(); }

 private:
  static constexpr std::uint64_t kStopWait = 1'000'000'000;
  Platform& platform_;
  std::uint64_t stop_began_ = 0;
};

// A path as the screen and the report show it: control characters, C1 ones included, as "?".
std::string Shown(const std::string& path) {
  std::string shown;
  NameAsGiven(path, shown);
  return shown;
}

class Run {
 public:
  explicit Run(Platform& platform)
      : platform_(platform),
        fs_(platform.file_system),
        screen_(platform.console, platform.clock, platform.printer),
        check_(platform.console, screen_),
        search_(platform.file_system),
        report_(platform.file_system, platform.clock, check_),
        wait_check_(platform) {}

  // The run's steps, or the stop when a failure, a break or a signal ends them early; gives
  // the exit code.
  int Execute(std::string_view command_tail);
  // Ends a run that a fault of the program itself cut short: one line on standard error, the
  // report closed.
  int EndUnexpectedly(const std::exception& failure);

 private:
  void Sequence(std::string_view command_tail);
  void ChangeDirectory(std::string_view path);
  void Walk();
  void ProcessEntry();
  void ClosingMessages();
  void RestoreStart();
  void Step(Statement statement) { check_.Before(statement); }
  // Whether the listing names the entry (IsNameListed).
  bool Listed(const EntryName& name) const;

  int Stop(const RunStop& stop);
  std::optional<RunStop> CloseOpenFiles();
  void WriteDetail(const RunStop& stop);
  void KeyPrompt();

  Platform& platform_;
  FileSystem& fs_;
  ConsoleScreen screen_;
  RunCheck check_;
  DirectorySearch search_;
  ReportFile report_;
  WaitCheckInPlace wait_check_;
  CommandPaths paths_;
  StartPlace start_;
  NameTable names_;
  bool progress_shown_ = false;  // the indicators' shared turn: shown, then blanked
};

int Run::Execute(std::string_view command_tail) {
  try {
    Sequence(command_tail);
  } catch (const RunStop& stop) {
    return Stop(stop);
  } catch (const std::bad_alloc&) {
    // Memory ran out (a directory of many millions of entries): a run-time error like any
    // other, so the report is closed and the terminal put back.
    return Stop(RunStop{StopKind::RunError, run_error::kOutOfMemory, 0});
  }
  screen_.Sync();
  return kExitNormal;
}

// The run's steps, in order.
void Run::Sequence(std::string_view command_tail) {
  Step(Statement::SplitCommandLine);
  paths_ = SplitCommandLine(command_tail);
  Step(Statement::NoteStart);
  start_ = {GetDriveLetter(fs_), GetCurrentDir(fs_)};
  Step(Statement::SelectScanDrive);
  SelectDrive(fs_, paths_.scan);
  Step(Statement::ChangeToScanPath);
  ChangeDirectory(paths_.scan_typed);
  Step(Statement::OpeningScreen);
  screen_.OpeningScreen(Shown(paths_.scan), Shown(paths_.listing), Shown(paths_.report));
  LoadNameTable(fs_, check_, paths_.listing_typed, names_,
                [this] { screen_.ReadingIndicator(progress_shown_); });
  report_.WriteReportHeader(paths_.report_typed, Shown(paths_.scan), Shown(paths_.listing),
                            paths_.listing_typed);
  Walk();
  report_.WriteReportFooter();
  ClosingMessages();
  Step(Statement::RestoreStart);
  RestoreStart();
  Step(Statement::FinalClear);
  screen_.FinalClear();
  Step(Statement::EndRun);
}

void Run::ChangeDirectory(std::string_view path) {
  const DosStatus status = fs_.SetCurrentDirectory(path);
  if (status.ok()) return;
  RaiseRunError(status.error == DosError::AccessDenied ? run_error::kPathFileAccessError
                                                       : run_error::kPathNotFound);
}

void Run::Walk() {
  Step(Statement::FindFirst);
  // A listed file needs no status: its line is never written.
  DosStatus found = search_.FindFirstEntry(kEveryName, kOrdinaryFiles,
                                           [this](const EntryName& name) { return Listed(name); });
  RaiseIfRefused(found);
  if (!found.ok()) {
    Step(Statement::NothingDone);
    report_.WriteNothingDone();
    return;
  }
  do {
    ProcessEntry();
    Step(Statement::FindNext);
    found = search_.FindNextEntry();
    RaiseIfRefused(found);
  } while (found.ok());
}

// Every entry goes through all of this, listed or not; only the report line depends on the
// lookup.
void Run::ProcessEntry() {
  Step(Statement::WorkingIndicator);
  screen_.WorkingIndicator(progress_shown_);
  Step(Statement::EntryName);
  const std::string_view name = search_.GetEntryName();
  Step(Statement::EntryDate);
  const EntryDate date = search_.GetEntryDate();
  Step(Statement::EntryTime);
  const EntryTime time = search_.GetEntryTime();
  Step(Statement::EntrySize);
  const std::uint64_t size = search_.GetEntrySize();
  Step(Statement::Lookup);
  const std::string_view spelled = search_.GetEntrySpelling();
  const bool listed = Listed({name, spelled});
  Step(Statement::EntryLine);
  if (!listed) report_.WriteEntryLine({ReportName(name, spelled), size, date, time});
}

bool Run::Listed(const EntryName& name) const {
  return IsNameListed(names_, name.given, name.spelled);
}

void Run::ClosingMessages() {
  Step(Statement::ClosingMessages);
  screen_.CompletionMessage();
  Step(Statement::Pause);
  screen_.Pause(2);
  Step(Statement::ClosingMessages);
  screen_.Farewell();
  Step(Statement::Pause);
  screen_.Pause(3);
}

// The starting drive made current again, then its starting directory.
void Run::RestoreStart() {
  SelectDrive(fs_, std::string_view(&start_.drive, 1));
  // A directory the system could not name at the start cannot be found again.
  if (!start_.directory) RaiseRunError(run_error::kPathNotFound);
  ChangeDirectory(std::string{start_.drive, ':', '\\'} + *start_.directory);
}

// The files closed and synced first, so that the report is safe whatever standard output does;
// then the failure report or "*Break*", each write bounded in time, and the key prompt on the
// console. The exit code tells what ended the run.
int Run::Stop(const RunStop& stop) {
  const Statement at = check_.Current();
  wait_check_.BeginStop();
  platform_.console.BeginStop();
  if (stop.kind != StopKind::RunError) platform_.console.FlushKeyboard();
  const std::optional<RunStop> close_failure = CloseOpenFiles();
  WriteDetail(stop);
  screen_.WriteStopText(stop.kind == StopKind::RunError ? FailureReport(stop.number, at)
                                                        : std::string("*Break*"));
  if (close_failure) {
    WriteDetail(*close_failure);
    screen_.WriteStopText(FailureReport(close_failure->number, check_.Current()));
  }
  if (stop.kind != StopKind::Signal) KeyPrompt();
  screen_.Sync();
  switch (stop.kind) {
    case StopKind::RunError:
      return stop.number;
    case StopKind::Break:
      return kExitBreak;
    case StopKind::Signal:
      return 128 + stop.signal;
  }
  return stop.number;
}

// A failure while a file is closed is reported like any other, after the stop's own text: it
// is given back. The file is given up.
std::optional<RunStop> Run::CloseOpenFiles() {
  try {
    report_.Close();
  } catch (const RunStop& failure) {
    if (failure.kind == StopKind::RunError) return failure;
  }
  return std::nullopt;
}

// The line on standard error that says which rule refused which name, when one did.
void Run::WriteDetail(const RunStop& stop) {
  std::string detail = stop.detail.empty() ? fs_.TakeRefusalReason() : stop.detail;
  if (!detail.empty()) platform_.console.WriteStandardError("velto: " + detail + "\n");
}

void Run::KeyPrompt() {
  Console& console = platform_.console;
  if (!console.StandardInputIsConsole() || !console.StandardOutputIsConsole()) return;
  screen_.WriteStopText("\r\nHit any key to return to system");
  screen_.Sync();
  console.FlushKeyboard();
  // A break has no effect here: a key, a signal that ends the run, or the terminal going away
  // ends the wait; a stop or a resize is served and the wait goes on.
  while (screen_.WaitForKey() == KeyWait::BreakKey) {
  }
  screen_.WriteStopText("\r\n");
}

int Run::EndUnexpectedly(const std::exception& failure) {
  platform_.console.WriteStandardError(std::string("velto: internal error: ") + failure.what() +
                                       "\n");
  try {
    report_.Close();
    screen_.Sync();
  } catch (const std::exception&) {
    // The report is given up all the same; the exit code still tells of the failure.
  }
  return kExitInternalError;
}

}  // namespace

int RunVelto(Platform& platform, std::string_view command_tail) {
  CriticalErrorHandlerInPlace critical_errors(platform.file_system);
  KeyboardHookInPlace keyboard(platform.console);
  Run run(platform);
  try {
    return run.Execute(command_tail);
  } catch (const std::exception& failure) {
    return run.EndUnexpectedly(failure);
  }
}

}  // namespace velto
