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

// The find services end a walk with 2 (file not found), 3 (path not found) or 18 (no more
// files). Any other error is a directory the system refuses to read (on POSIX one that may be
// entered but not listed): it must not pass for an empty one.
void RaiseIfRefused(DosStatus search) {
  switch (search.error) {
    case DosError::None:
    case DosError::FileNotFound:
    case DosError::PathNotFound:
    case DosError::NoMoreFiles:
      return;
    default:
      RaiseRunError(DiskRefusalNumber(search.error));
  }
}

class Run {
 public:
  explicit Run(Platform& platform)
      : platform_(platform),
        fs_(platform.file_system),
        screen_(platform.console, platform.clock, platform.printer),
        check_(platform.console, screen_),
        search_(platform.file_system),
        report_(platform.file_system, platform.clock, check_) {}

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
  // Whether the listing names the entry: its keys are the names' 12-column texts.
  bool Listed(std::string_view name) const;

  int Stop(const RunStop& stop);
  void CloseOpenFiles();
  void KeyPrompt();

  Platform& platform_;
  FileSystem& fs_;
  ConsoleScreen screen_;
  RunCheck check_;
  DirectorySearch search_;
  ReportFile report_;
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
  ChangeDirectory(paths_.scan);
  Step(Statement::OpeningScreen);
  screen_.OpeningScreen(paths_.scan, paths_.listing, paths_.report);
  LoadNameTable(fs_, check_, paths_.listing, names_,
                [this] { screen_.ReadingIndicator(progress_shown_); });
  report_.WriteReportHeader(paths_.report, paths_.scan, paths_.listing);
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
                                           [this](std::string_view name) { return Listed(name); });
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
  const bool listed = Listed(name);
  Step(Statement::EntryLine);
  if (!listed) report_.WriteEntryLine({name, size, date, time});
}

bool Run::Listed(std::string_view name) const {
  return IsNameListed(names_, NameField(name));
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

// Report or "*Break*", the files closed, the key prompt on the console; the exit code tells
// what ended the run.
int Run::Stop(const RunStop& stop) {
  const Statement at = check_.Current();
  switch (stop.kind) {
    case StopKind::RunError:
      screen_.WriteStopText(FailureReport(stop.number, at));
      break;
    case StopKind::Break:
    case StopKind::Signal:
      platform_.console.FlushKeyboard();
      screen_.WriteStopText("*Break*");
      break;
  }
  CloseOpenFiles();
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

// A failure while a file is closed is reported like any other; the file is given up.
void Run::CloseOpenFiles() {
  try {
    report_.Close();
  } catch (const RunStop& failure) {
    if (failure.kind == StopKind::RunError) {
      screen_.WriteStopText(FailureReport(failure.number, check_.Current()));
    }
  }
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
