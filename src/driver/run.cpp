#include "driver/run.h"

#include <new>
#include <optional>

#include "dosservice/date_time_fields.h"
#include "dosservice/directory_search.h"
#include "dosservice/drive_directory.h"
#include "dosservice/run_stop.h"
#include "dosservice/timed_pause.h"
#include "driver/command_tail.h"
#include "driver/console_screen.h"
#include "driver/failure_report.h"
#include "driver/run_check.h"
#include "driver/run_data.h"
#include "platform/dos_names.h"
#include "reconcile/name_table.h"
#include "reconcile/report_fields.h"
#include "reconcile/report_file.h"

namespace velto {
namespace {

// Turns a device failure inside a system call into a run-time error.
class RunCriticalErrorHandler : public CriticalErrorHandler {
 public:
  [[noreturn]] void OnCriticalError(const CriticalFault& fault) override {
    RaiseRunError(CriticalErrorNumber(fault));
  }
};

// The find services end a walk with 2 (file not found) or 18 (no more files), and -1 means no
// search was made. 3 (path not found) is the directory being walked gone (removed mid-run),
// and any other code a directory the system refuses to read (on POSIX one that may be entered
// but not listed): neither may pass for an empty one.
void RaiseIfRefused(std::int16_t search_result) {
  if (search_result <= 0) return;
  switch (static_cast<DosError>(search_result)) {
    case DosError::FileNotFound:
    case DosError::NoMoreFiles:
      return;
    case DosError::PathNotFound:
      RaiseRunError(run_error::kPathNotFound);
    default:
      RaiseRunError(DiskRefusalNumber(static_cast<DosError>(search_result)));
  }
}

// Ends a wait on outside input (a fifo, a terminal) for a break or a termination signal. Once
// the stop is under way, a wait of more than about a second ends as a device timeout, so that
// closing the files never holds the process.
class RunWaitCheck : public WaitCheck {
 public:
  RunWaitCheck(Console& console, Clock& clock) : console_(console), clock_(clock) {}

  void WhileWaiting() override {
    StopOnBreakOrSignal(console_.Requests());
    if (stop_began_ != 0 && clock_.MonotonicNanoseconds() - stop_began_ > kStopWait) {
      RaiseRunError(run_error::kDeviceTimeout);
    }
  }

  void BeginStop() { stop_began_ = clock_.MonotonicNanoseconds(); }

 private:
  static constexpr std::uint64_t kStopWait = 1'000'000'000;
  Console& console_;
  Clock& clock_;
  std::uint64_t stop_began_ = 0;
};

// Whether the listing holds an entry of this name as given, asked as step 14 asks it: of the
// name in a text of 12 blanks.
bool ListedName(const NameTable& names, std::string_view given) {
  std::string text(given);
  if (text.size() < 12) text.resize(12, ' ');
  std::int16_t found = 0;
  IsNameListed(names, text, found);
  return found != 0;
}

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
        wait_check_(platform.console, platform.clock) {
    fs_.SetWaitCheck(&wait_check_);
  }
  ~Run() { fs_.SetWaitCheck(nullptr); }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  int Execute(std::string_view command_tail);

 private:
  void Sequence(std::string_view command_tail);
  void NoteStart();
  void ChangeDirectory(const std::string& path);
  void Walk();
  void ProcessEntry();
  void ClosingMessages();
  void Step(Statement statement) { check_.Before(statement); }

  int Stop(const RunStop& stop);
  std::optional<RunStop> CloseOpenFiles();
  void WriteDetail(const RunStop& stop);
  void KeyPrompt();

  Platform& platform_;
  FileSystem& fs_;
  RunData data_;
  ConsoleScreen screen_;
  RunCheck check_;
  DirectorySearch search_;
  ReportFile report_;
  RunWaitCheck wait_check_;
};

int Run::Execute(std::string_view command_tail) {
  try {
    Sequence(command_tail);
  } catch (const RunStop& stop) {
    return Stop(stop);
  } catch (const std::bad_alloc&) {
    // Memory ran out (a directory of many millions of entries): a run-time error like any
    // other, so the report is closed and the terminal put back.
    return Stop(RunStop{StopKind::RunError, run_error::kOutOfMemory, 0, {}});
  }
  screen_.Sync();
  platform_.console.RemoveKeyboardHook();
  return kExitNormal;
}

// The run's steps, in order.
void Run::Sequence(std::string_view command_tail) {
  Step(Statement::SplitCommandLine);
  data_.SearchAttribute = 0;
  SplitCommandLine(command_tail, data_);
  Step(Statement::NoteStart);
  NoteStart();
  Step(Statement::SelectScanDrive);
  data_.ScanDrive = data_.ScanPath.substr(0, 2);
  SelectDrive(fs_, data_.ScanDrive);
  Step(Statement::ChangeToScanPath);
  ChangeDirectory(data_.ScanTyped);
  Step(Statement::OpeningScreen);
  screen_.OpeningScreen(Shown(data_.ScanPath), Shown(data_.ListingPath), Shown(data_.ReportPath));
  LoadNameTable(fs_, check_, data_.ListingTyped, data_.Names,
                [this] { screen_.ReadingIndicator(data_.ProgressFlag); });
  report_.WriteReportHeader(data_.ReportTyped, Shown(data_.ScanPath), Shown(data_.ListingPath),
                            data_.ListingTyped);
  Walk();
  report_.WriteReportFooter();
  ClosingMessages();
  Step(Statement::RestoreStart);
  SelectDrive(fs_, data_.StartDrive);
  ChangeDirectory(data_.StartPath);
  Step(Statement::FinalClear);
  screen_.FinalClear();
  Step(Statement::EndRun);
}

void Run::NoteStart() {
  data_.StartDir.assign(64, ' ');
  data_.StartDrive = "x:\\";
  GetDriveLetter(fs_, data_.StartDrive);
  std::int16_t length = 0;  // received and not used
  GetCurrentDir(fs_, data_.StartDir, length);
  data_.StartPath = data_.StartDrive + data_.StartDir;
}

// Set Current Directory with the text and one added NUL; DOS reads up to the first NUL.
void Run::ChangeDirectory(const std::string& path) {
  const DosStatus status = fs_.SetCurrentDirectory(path + '\0');
  if (status.ok()) return;
  RaiseRunError(status.error == DosError::AccessDenied ? run_error::kPathFileAccessError
                                                       : run_error::kPathNotFound);
}

void Run::Walk() {
  Step(Statement::FindFirst);
  data_.SearchPattern = std::string("*.*\0", 4);
  // The walk needs no status of a listed file: its line is never written.
  search_.FindFirstEntry(data_.SearchPattern, data_.SearchAttribute, data_.SearchResult,
                         [this](std::string_view given) { return ListedName(data_.Names, given); });
  RaiseIfRefused(data_.SearchResult);
  if (data_.SearchResult != 0) {
    Step(Statement::NothingDone);
    report_.WriteNothingDone();
    return;
  }
  do {
    ProcessEntry();
    Step(Statement::FindNext);
    search_.FindNextEntry(data_.SearchResult);
    RaiseIfRefused(data_.SearchResult);
  } while (data_.SearchResult == 0);
}

// Every entry goes through all of this, listed or not; only the report line depends on the
// lookup.
void Run::ProcessEntry() {
  EntryValues& e = data_.Entry;
  Step(Statement::WorkingIndicator);
  screen_.WorkingIndicator(data_.ProgressFlag);
  Step(Statement::EntryName);
  e.name.assign(12, ' ');
  search_.GetEntryName(e.name, e.count);
  Step(Statement::EntryDate);
  search_.GetEntryDate(e.month, e.day, e.year);
  e.date_text.assign(8, ' ');
  FormatDate(e.month, e.day, e.year, e.date_text);
  Step(Statement::EntryTime);
  search_.GetEntryTime(e.hour, e.minute, e.second);
  AmPmRule(e.hour, e.suffix);
  e.time_text.assign(8, ' ');
  FormatTime(e.hour, e.minute, e.second, e.time_text);
  TimeField(e.time_text, e.suffix);
  Step(Statement::EntrySize);
  search_.GetEntrySize(e.size);
  SizeField(e.size, e.size_text);
  Step(Statement::Lookup);
  IsNameListed(data_.Names, e.name, e.found);
  Step(Statement::EntryLine);
  if (e.found == 0) report_.WriteEntryLine(e.name, e.size_text, e.date_text, e.time_text);
}

void Run::ClosingMessages() {
  Step(Statement::ClosingMessages);
  screen_.CompletionMessage();
  Step(Statement::Pause);
  screen_.Sync();
  PauseSeconds(platform_.clock, 2);
  Step(Statement::ClosingMessages);
  screen_.Farewell();
  Step(Statement::Pause);
  screen_.Sync();
  PauseSeconds(platform_.clock, 3);
}

// The files closed and synced first, so that the report is safe whatever standard output does;
// then the failure report or "*Break*", each write bounded in time, the key prompt on the
// console, the settings put back. The exit code tells what ended the run.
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
  platform_.console.RemoveKeyboardHook();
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
  if (!report_.IsOpen()) return std::nullopt;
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
  // A break has no effect here: only a key, or the terminal going away, ends the wait.
  while (console.WaitForKey() == KeyWait::BreakKey) {
  }
  screen_.WriteStopText("\r\n");
}

}  // namespace

int RunVelto(Platform& platform, std::string_view command_tail) {
  Console& console = platform.console;
  RunCriticalErrorHandler handler;
  platform.file_system.SetCriticalErrorHandler(&handler);
  console.InstallKeyboardHook();
  Run run(platform);
  const int exit_code = run.Execute(command_tail);
  platform.file_system.SetCriticalErrorHandler(nullptr);
  return exit_code;
}

}  // namespace velto
