#pragma once
// velto on a real terminal: a detached tmux session (80x25 unless asked otherwise) on a
// server of its own, whose socket lies in the control folder; its pane runs velto between two
// `stty -g` (under a parent program when asked), or an interactive shell that is typed to;
// read back through capture-pane.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::e2e {

// The visible pane: 25 rows, trailing blanks removed.
using Screen = std::vector<std::string>;

// Waits in the tests are generous: they bound a hang, they never judge speed.
inline constexpr std::chrono::seconds kScreenDeadline{120};

// The pane's terminal and what runs velto in it.
struct PaneSetup {
  int columns = 80;
  int rows = 25;
  // Shell words velto's command is handed to (a parent program, run in the control
  // directory), which must exit with velto's exit code; empty: the pane's shell runs velto.
  std::string parent;
};

class TmuxSession {
 public:
  // Prepares a session whose pane runs velto with `args` in `cwd`; its control files (the
  // script, stty dumps, pid and exit code) go into `control_dir`.
  TmuxSession(std::string control_dir, std::vector<std::string> args, std::string cwd,
              PaneSetup setup = {});
  // Kills the session's own tmux server and with it whatever still runs in the pane.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts the server and the pane at its size, then lets the pane's script start velto.
  ::testing::AssertionResult Start();
  // Starts the server and the pane with an interactive bash (job control on, prompt "$ ")
  // in the control directory, instead of the script.
  ::testing::AssertionResult StartInteractiveShell();
  // Types a line into the pane, then Enter.
  void TypeLine(std::string_view line) const;
  // The shell command that notes velto's pid and runs it in its directory with the arguments.
  std::string VeltoCommand() const;
  // A control file's path.
  std::string Control(std::string_view name) const {
    return control_dir_ + "/" + std::string(name);
  }
  // Resizes the pane's window.
  void Resize(int columns, int rows) const;

  // The screen as tmux shows it now.
  Screen Capture() const;
  // The cursor, row and column counted from 1.
  std::pair<int, int> Cursor() const;
  // Polls the screen until `done` holds; the last screen seen goes into `seen`.
  ::testing::AssertionResult WaitForScreen(const std::function<bool(const Screen&)>& done,
                                           std::string_view what, Screen* seen = nullptr,
                                           std::chrono::seconds deadline = kScreenDeadline);
  // Polls until `text` stands somewhere on the screen.
  ::testing::AssertionResult WaitForText(std::string_view text, Screen* seen = nullptr);

  // Types keys into the pane, named as tmux names them ("C-c", "x").
  void SendKeys(const std::vector<std::string>& keys) const;
  // The pid of velto itself, once the pane has started it.
  std::optional<int> VeltoPid() const;

  // Whether velto has ended and the pane's script has noted its exit code.
  bool Ended() const;
  // Waits for velto's end and gives its exit code; nothing when it has not ended in time.
  std::optional<int> WaitForExit(std::chrono::seconds deadline = kScreenDeadline) const;
  // The keys typed during the run that velto left in the terminal for the shell, read once
  // it has ended.
  std::string TypedForTheShell() const;
  // `stty -g` of the pane's terminal just before velto started and just after it ended.
  std::string SttyBefore() const;
  std::string SttyAfter() const;

 private:
  std::vector<std::string> Tmux(std::vector<std::string> args) const;
  std::string TmuxOutput(std::vector<std::string> args) const;
  std::string WriteScript() const;
  ::testing::AssertionResult StartPane(std::vector<std::string> command);

  std::string control_dir_;
  std::vector<std::string> args_;
  std::string cwd_;
  PaneSetup setup_;
  std::string socket_;  // the server's socket, in the control folder
  bool started_ = false;
};

// The screen, numbered, for failure messages.
std::string ShowScreen(const Screen& screen);
// Row `row` (from 1) of the screen; empty when the screen has fewer rows.
std::string Row(const Screen& screen, int row);
// Whether `text` stands on some row.
bool ScreenHas(const Screen& screen, std::string_view text);

}  // namespace velto::e2e
