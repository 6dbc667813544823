#include "driver/run.h"

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "dosservice/drive_directory.h"
#include "dosservice/run_stop.h"
#include "driver/board_run.h"
#include "driver/command_tail.h"
#include "driver/console_screen.h"
#include "driver/copies_step.h"
#include "driver/directory_walk.h"
#include "driver/failure_report.h"
#include "driver/future_step.h"
#include "driver/listing_lines_step.h"
#include "driver/missing_step.h"
#include "driver/program_line.h"
#include "driver/run_check.h"
#include "driver/stop_line.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "reconcile/name_table.h"
#include "reconcile/path_rule.h"
#include "reconcile/report_file.h"

namespace velto {
namespace {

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

  // The stop is noted, not thrown: the platform's wait gives up and answers WaitEnded, and the
  // caller's Checked throws it.
  bool WhileWaiting() override {
    try {
      StopOnBreakOrSignal(platform_.console);
      if (stop_began_ != 0 && platform_.clock.MonotonicNanoseconds() - stop_began_ > kStopWait) {
        RaiseRunErrorFor(RunError::DeviceTimeout,
                         "nobody takes the output: given up after waiting a second");
      }
    } catch (const RunStop&) {
      NoteWaitStop(std::current_exception());
      return false;
    }
    return true;
  }

  void BeginStop() { stop_began_ = platform_.clock.MonotonicNanoseconds(); }

 private:
  static constexpr std::uint64_t kStopWait = 1'000'000'000;
  Platform& platform_;
  std::uint64_t stop_began_ = 0;
};

// A path as the screen and the report show it: in capitals, control characters, C1 ones
// included, as "?".
std::string Shown(const std::string& typed) {
  return NameAsGiven(typed);
}

// The walk's working indicator on the screen, its notes on standard error.
class ShownWalk : public WalkOutput {
 public:
  ShownWalk(ConsoleScreen& screen, Console& console) : screen_(screen), console_(console) {}
  void EntryMet() override { screen_.WorkingIndicator(); }
  void Note(std::string line) override { console_.WriteStandardError(line); }

 private:
  ConsoleScreen& screen_;
  Console& console_;
};

class Run {
 public:
  Run(Platform& platform, const RunOptions& options)
      : platform_(platform),
        fs_(platform.file_system),
        screen_(platform.console, platform.clock, platform.printer),
        check_(platform.console, screen_),
        report_(platform.file_system, platform.clock, check_),
        wait_check_(platform),
        shown_walk_(screen_, platform.console) {
    if (options.lines && !options.areas) {
      // Made whole before the run enters the checked directory: in the starting one.
      run_paths_.lines = RunPath(*options.lines, platform.lines_file.Anchor(*options.lines));
      lines_.emplace(platform, check_, run_paths_.lines);
    }
    if (options.missing) missing_.emplace(platform.file_system, check_);
    if (options.duplicates) copies_.emplace(platform, check_);
    // The run's start, which a file's date is compared with.
    if (options.future) future_.emplace(platform.clock.SecondsNow());
    options_areas_ = options.areas;
    if (options.areas) board_.emplace(platform, check_, screen_, report_, options);
    walk_.emplace(platform.file_system, check_, report_, shown_walk_,
                  WalkSteps{missing_ ? &*missing_ : nullptr, lines_ ? &*lines_ : nullptr,
                            copies_ ? &*copies_ : nullptr, future_ ? &*future_ : nullptr});
  }

  // The run's steps, or the stop when a failure, a break or a signal ends them early; gives
  // the exit code.
  int Execute(std::string_view command_tail);
  // Ends a run that a fault of the program itself cut short: one line on standard error, the
  // report closed.
  int EndUnexpectedly(const std::exception& failure);

 private:
  void Sequence(std::string_view command_tail);
  // The steps of a board run: the board file's areas between the start and the closing
  // messages.
  void BoardSequence(std::string_view command_tail);
  void ClosingMessages();
  void RestoreStart();
  void Step(Statement statement) { check_.Before(statement); }
  // The open report as the file system identifies it, when it is a disk file.
  std::optional<FileIdentity> ReportIdentity();
  // The sections after the first, in their order: --missing, --duplicates, --future.
  std::vector<std::string> LaterSections();

  int Stop(const RunStop& stop);
  std::optional<RunStop> CloseOpenFiles();
  // The stop's one line on standard error: what failed and why.
  void WriteDetail(const RunStop& stop, Statement at);
  void KeyPrompt();
  // Whether the key prompt is shown: only when both standard handles are the console.
  bool KeyPromptFollows();

  Platform& platform_;
  FileSystem& fs_;
  ConsoleScreen screen_;
  RunCheck check_;
  ReportFile report_;
  WaitCheckInPlace wait_check_;
  ShownWalk shown_walk_;
  CommandPaths paths_;
  // The same paths, the listing's and the report's full paths made once, by the step that
  // first opens each.
  RunPaths run_paths_;
  StartPlace start_;
  NameTable names_;
  std::optional<ListingLinesStep> lines_;     // with --lines
  std::optional<MissingStep> missing_;        // with --missing
  std::optional<CopiesStep> copies_;          // with --duplicates
  std::optional<FutureStep> future_;          // with --future
  std::optional<DirectoryWalk> walk_;         // the checked directory's
  std::optional<BoardRun> board_;             // with --areas
  std::optional<std::string> options_areas_;  // the board file, as typed
  int status_ = kExitNormal;                  // a board run's: its first failed area's error
};

int Run::Execute(std::string_view command_tail) {
  try {
    Sequence(command_tail);
  } catch (const RunStop& stop) {
    return Stop(stop);
  } catch (const std::bad_alloc&) {
    // Memory ran out (a directory of many millions of entries): a run-time error like any
    // other, so the report is closed and the terminal put back.
    return Stop(
        RunStop{StopKind::RunError, RunError::OutOfMemory, 0, {}, "out of memory (see ulimit -v)"});
  }
  screen_.Sync();
  return status_;
}

// The run's steps, in order.
void Run::Sequence(std::string_view command_tail) {
  if (board_) {
    BoardSequence(command_tail);
    return;
  }
  Step(Statement::SplitCommandLine);
  paths_ = SplitCommandLine(command_tail);
  run_paths_.listing = paths_.listing;
  run_paths_.scan.typed = paths_.scan;
  run_paths_.report = paths_.report;
  Step(Statement::NoteStart);
  start_ = {GetDriveLetter(fs_), GetCurrentDir(fs_)};
  // The drive a letter and colon name becomes current with the directory (EnterDirectory).
  Step(Statement::SelectScanDrive);
  Step(Statement::ChangeToScanPath);
  walk_->Enter(run_paths_.scan);
  Step(Statement::OpeningScreen);
  screen_.OpeningScreen(Shown(paths_.scan), Shown(paths_.listing), Shown(paths_.report));
  LoadNameTable(fs_, check_, run_paths_.listing, names_, [this] { screen_.ReadingIndicator(); });
  // The report is made first, so that a lines file of a name equal to it but for case is
  // judged beside it, not taken for it; nothing is written to it before the lines file is.
  report_.Open(run_paths_.report, run_paths_.listing);
  if (lines_) lines_->Open(run_paths_.listing, run_paths_.report, report_);
  report_.WriteHeader(Shown(paths_.scan), Shown(paths_.listing));
  walk_->Walk(paths_.scan, names_);
  report_.WriteReportFooter(LaterSections());
  if (lines_) lines_->Write();
  ClosingMessages();
  Step(Statement::RestoreStart);
  RestoreStart();
  Step(Statement::FinalClear);
  screen_.FinalClear();
  // Below the cleared screen, so that lines shown on the terminal stay in view.
  if (lines_) {
    screen_.Sync();
    lines_->Deliver();
  }
  Step(Statement::EndRun);
}

void Run::BoardSequence(std::string_view command_tail) {
  // The one argument left is the report, all of it.
  Step(Statement::SplitCommandLine);
  paths_.listing = *options_areas_;
  paths_.report = TypedCommandTail(command_tail);
  Step(Statement::NoteStart);
  start_ = {GetDriveLetter(fs_), GetCurrentDir(fs_)};
  status_ = board_->Check(paths_.listing, paths_.report);
  ClosingMessages();
  Step(Statement::RestoreStart);
  RestoreStart();
  Step(Statement::FinalClear);
  screen_.FinalClear();
  Step(Statement::EndRun);
}

std::vector<std::string> Run::LaterSections() {
  std::vector<std::string> sections;
  if (missing_) sections = missing_->Section(run_paths_.listing);
  for (std::vector<std::string> section :
       {copies_ ? copies_->Section(ReportIdentity()) : std::vector<std::string>{},
        future_ ? future_->Section() : std::vector<std::string>{}}) {
    sections.insert(sections.end(), std::make_move_iterator(section.begin()),
                    std::make_move_iterator(section.end()));
  }
  return sections;
}

std::optional<FileIdentity> Run::ReportIdentity() {
  const DosResult<FileIdentity> report = Checked(report_.Identity());
  if (!report.ok() || report.value.character_device) return std::nullopt;
  return report.value;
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

// The starting drive and directory entered again, together.
void Run::RestoreStart() {
  // A directory the system could not name at the start cannot be found again.
  if (!start_.directory) {
    RaiseRunError(RunError::PathNotFound,
                  "the starting directory cannot be found again: the system could not name it");
  }
  const std::string start = StartingDirectoryPath(start_.drive, *start_.directory);
  ChangeDirectory(fs_, start, start, "starting directory");
}

// The files closed and synced first, so that the report is safe whatever standard output does;
// then the failure report or "*Break*", each write bounded in time, the key prompt on the
// console, and the line on standard error that says what failed. The exit code tells what
// ended the run.
int Run::Stop(const RunStop& stop) {
  const Statement at = check_.Current();
  wait_check_.BeginStop();
  platform_.console.BeginStop();
  if (stop.kind != StopKind::RunError) platform_.console.FlushKeyboard();
  const std::optional<RunStop> close_failure = CloseOpenFiles();
  switch (stop.kind) {
    case StopKind::RunError:
      screen_.WriteStopText(FailureReport(stop.error, at));
      break;
    case StopKind::Break:
      // Without the key prompt, whose line end follows it, the line ends here, as a signal's.
      screen_.WriteStopText(KeyPromptFollows() ? "*Break*" : "*Break*\r\n");
      break;
    case StopKind::Signal:
      // No key prompt follows to end the line: a shell prompt or a mail is not glued to it.
      screen_.WriteStopText("*Break*\r\n");
      break;
  }
  if (close_failure) screen_.WriteStopText(FailureReport(close_failure->error, check_.Current()));
  if (stop.kind != StopKind::Signal) KeyPrompt();
  screen_.Sync();
  // After the screen's last word: on a terminal the lines stand below it, not across it.
  WriteDetail(stop, at);
  if (close_failure) WriteDetail(*close_failure, check_.Current());
  switch (stop.kind) {
    case StopKind::RunError:
      break;
    case StopKind::Break:
      return kExitBreak;
    case StopKind::Signal:
      return 128 + stop.signal;
  }
  return Number(stop.error);
}

// A failure while a file is closed is reported like any other, after the stop's own text: it
// is given back. The file is given up.
std::optional<RunStop> Run::CloseOpenFiles() {
  std::optional<RunStop> failed;
  try {
    report_.Close();
  } catch (const RunStop& failure) {
    if (failure.kind == StopKind::RunError) failed = failure;
  }
  try {
    if (lines_) lines_->Close();
  } catch (const RunStop& failure) {
    if (failure.kind == StopKind::RunError && !failed) failed = failure;
  }
  return failed;
}

// A break or a signal is no failure: nothing to explain. The command line's complaint was
// said before the run began. Written once the screen has said its last word, so that on a
// terminal the line stands below the failure report and its key prompt.
void Run::WriteDetail(const RunStop& stop, Statement at) {
  if (stop.kind != StopKind::RunError) return;
  if (stop.error == RunError::IllegalFunctionCall && at == Statement::SplitCommandLine) return;
  platform_.console.WriteStandardError(StopLine(stop, at, paths_));
}

bool Run::KeyPromptFollows() {
  Console& console = platform_.console;
  return console.StandardInputIsConsole() && console.StandardOutputIsConsole();
}

void Run::KeyPrompt() {
  Console& console = platform_.console;
  if (!KeyPromptFollows()) return;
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
  platform_.console.WriteStandardError(
      ProgramLine(std::string("internal error: ") + failure.what()));
  try {
    report_.Close();
    if (lines_) lines_->Close();
    screen_.Sync();
  } catch (const std::exception&) {
    // The report is given up all the same; the exit code still tells of the failure.
  }
  return kExitInternalError;
}

}  // namespace

int RunVelto(Platform& platform, std::string_view command_tail, const RunOptions& options) {
  KeyboardHookInPlace keyboard(platform.console);
  Run run(platform, options);
  try {
    return run.Execute(command_tail);
  } catch (const std::exception& failure) {
    return run.EndUnexpectedly(failure);
  }
}

}  // namespace velto
