#pragma once
// velto on a real terminal: a detached tmux session of exactly 80x25 on a server of its own,
// whose pane runs velto between two `stty -g`, read back through capture-pane.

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

class TmuxSession {
 public:
  // Prepares a session whose pane runs velto with `args` in `cwd`; its control files (the
  // script, stty dumps, pid and exit code) go into `control_dir`.
  TmuxSession(std::string control_dir, std::vector<std::string> args, std::string cwd);
  // Kills the session's own tmux server and with it whatever still runs in the pane.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts the server and the pane at 80x25, then lets the pane's script start velto.
  ::testing::AssertionResult Start();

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
  // `stty -g` of the pane's terminal just before velto started and just after it ended.
  std::string SttyBefore() const;
  std::string SttyAfter() const;

 private:
  std::vector<std::string> Tmux(std::vector<std::string> args) const;
  std::string TmuxOutput(std::vector<std::string> args) const;
  std::string WriteScript() const;
  std::string Control(std::string_view name) const {
    return control_dir_ + "/" + std::string(name);
  }

  std::string control_dir_;
  std::vector<std::string> args_;
  std::string cwd_;
  std::string socket_;
  bool started_ = false;
};

// The screen, numbered, for failure messages.
std::string ShowScreen(const Screen& screen);
// Row `row` (from 1) of the screen; empty when the screen has fewer rows.
std::string Row(const Screen& screen, int row);
// Whether `text` stands on some row.
bool ScreenHas(const Screen& screen, std::string_view text);

}  // namespace velto::e2e
