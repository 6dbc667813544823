#include "driver/run.h"

#include <new>

#include "dosservice/date_time_fields.h"
#include "dosservice/directory_search.h"
#include "dosservice/drive_directory.h"
#include "dosservice/run_stop.h"
#include "driver/command_tail.h"
#include "driver/console_screen.h"
#include "driver/failure_report.h"
#include "driver/run_check.h"
#include "driver/run_data.h"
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

// The find services end a walk with 2 (file not found), 3 (path not found) or 18 (no more
// files), and -1 means no search was made. Any other code is a directory the system refuses to
// read (on POSIX one that may be entered but not listed): it must not pass for an empty one.
void RaiseIfRefused(std::int16_t search_result) {
  if (search_result <= 0) return;
  switch (static_cast<DosError>(search_result)) {
    case DosError::FileNotFound:
    case DosError::PathNotFound:
    case DosError::NoMoreFiles:
      return;
    default:
      RaiseRunError(DiskRefusalNumber(static_cast<DosError>(search_result)));
  }
}

// Whether the listing holds an entry of this name as given, asked as step 14 asks it: of the
// name in a text of 12 blanks.
bool ListedName(const NameTable& names, std::string_view given) {
  std::string text(given);
  if (text.size() < 12) text.resize(12, ' ');
  std::int16_t found = 0;
  IsNameListed(names, text, found);
  return found != 0;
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
  void CloseOpenFiles();
  void KeyPrompt();

  Platform& platform_;
  FileSystem& fs_;
  RunData data_;
  ConsoleScreen screen_;
  RunCheck check_;
  DirectorySearch search_;
  ReportFile report_;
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
  ChangeDirectory(data_.ScanPath);
  Step(Statement::OpeningScreen);
  screen_.OpeningScreen(data_.ScanPath, data_.ListingPath, data_.ReportPath);
  LoadNameTable(fs_, check_, data_.ListingPath, data_.Names,
                [this] { screen_.ReadingIndicator(data_.ProgressFlag); });
  report_.WriteReportHeader(data_.ReportPath, data_.ScanPath, data_.ListingPath);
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
  screen_.Pause(2);
  Step(Statement::ClosingMessages);
  screen_.Farewell();
  Step(Statement::Pause);
  screen_.Pause(3);
}

// Report or "*Break*", the files closed, the key prompt on the console, the settings put
// back; the exit code tells what ended the run.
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

// A failure while a file is closed is reported like any other; the file is given up.
void Run::CloseOpenFiles() {
  if (!report_.IsOpen()) return;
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
  // A break has no effect here: only a key, or the terminal going away, ends the wait.
  while (screen_.WaitForKey() == KeyWait::BreakKey) {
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
