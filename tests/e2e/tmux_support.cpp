#include <unistd.h>

#include <thread>

#include "e2e_support.h"
#include "tmux.h"

namespace velto::e2e {
namespace {

constexpr std::string_view kSessionName = "velto-e2e";
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// The text in single quotes for sh.
std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string TrimRight(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

}  // namespace

TmuxSession::TmuxSession(std::string control_dir, std::vector<std::string> args, std::string cwd,
                         PaneSetup setup)
    : control_dir_(std::move(control_dir)),
      args_(std::move(args)),
      cwd_(std::move(cwd)),
      setup_(std::move(setup)),
      socket_(Control("tmux.socket")) {
  MakeDirs(control_dir_);
}

TmuxSession::~TmuxSession() {
  // The pane's shell sleeps after the run: only the server's end stops it. The server leaves
  // its socket behind, which goes here (and with the test's folder in any case).
  if (started_) RunProgram(Tmux({"kill-server"}), RunOptions{"/"});
  unlink(socket_.c_str());
}

std::vector<std::string> TmuxSession::Tmux(std::vector<std::string> args) const {
  // A server of the session's own, on a socket in its control folder: none in the user's
  // tmux folder, none shared with a test that runs at the same time.
  std::vector<std::string> argv{"/usr/bin/tmux", "-S", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::string TmuxSession::TmuxOutput(std::vector<std::string> args) const {
  const RunResult result = RunProgram(Tmux(std::move(args)), RunOptions{control_dir_});
  return result.out;
}

std::string TmuxSession::VeltoCommand() const {
  std::string velto =
      "sh -c 'echo $$ > velto.pid.tmp && mv velto.pid.tmp velto.pid; "
      "cd \"$1\" && shift && exec \"$@\"' velto " +
      ShellQuote(cwd_) + " " + ShellQuote(VeltoBinary());
  for (const std::string& arg : args_) velto += " " + ShellQuote(arg);
  return velto;
}

// The pane's script. The inner sh notes its pid and becomes velto; the exit code is noted
// last. The shell ignores the terminal's signal characters, so a key that reached it by
// mistake shows as a failed check rather than a closed pane.
std::string TmuxSession::WriteScript() const {
  const std::string script =
      "trap : INT QUIT TSTP\n"
      "cd " +
      ShellQuote(control_dir_) +
      " || exit 1\n"
      "while [ ! -e go ]; do sleep 0.02; done\n"
      "stty -g > stty.before\n" +
      (setup_.parent.empty() ? "" : setup_.parent + " ") + VeltoCommand() +
      "\n"
      "echo $? > code.tmp\n"
      "stty -g > stty.after\n"
      "mv code.tmp code\n"
      // What was typed during the run and left for the shell.
      "stty -icanon -echo min 0 time 10\n"
      "dd bs=4096 count=1 of=typed 2>/dev/null\n"
      ": > typed.done\n"
      "exec sleep 100000\n";
  const std::string path = Control("pane.sh");
  WriteFile(path, script);
  return path;
}

::testing::AssertionResult TmuxSession::StartPane(std::vector<std::string> command) {
  const std::string columns = std::to_string(setup_.columns);
  const std::string rows = std::to_string(setup_.rows);
  std::vector<std::string> args{"new-session", "-d",    "-s", std::string(kSessionName),
                                "-x",          columns, "-y", rows};
  args.insert(args.end(), command.begin(), command.end());
  const RunResult created = RunProgram(Tmux(args), RunOptions{control_dir_});
  if (created.exit_code != 0) {
    return ::testing::AssertionFailure() << "tmux new-session failed: " << created.err;
  }
  started_ = true;
  RunProgram(Tmux({"set-option", "-g", "remain-on-exit", "on"}), RunOptions{control_dir_});
  const std::string want = columns + "x" + rows + "\n";
  std::string size = TmuxOutput({"display-message", "-p", "#{pane_width}x#{pane_height}"});
  if (size != want) {
    Resize(setup_.columns, setup_.rows);
    size = TmuxOutput({"display-message", "-p", "#{pane_width}x#{pane_height}"});
  }
  if (size != want) return ::testing::AssertionFailure() << "pane is " << size;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TmuxSession::Start() {
  const auto started = StartPane({"/bin/sh", WriteScript()});
  if (started) WriteFile(Control("go"), "");
  return started;
}

::testing::AssertionResult TmuxSession::StartInteractiveShell() {
  return StartPane({"/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "HOME=" + control_dir_,
                    "TERM=screen", "PS1=$ ", "/bin/bash", "--norc", "--noprofile", "-i"});
}

void TmuxSession::TypeLine(std::string_view line) const {
  RunProgram(Tmux({"send-keys", "-t", std::string(kSessionName), "-l", std::string(line)}),
             RunOptions{control_dir_});
  SendKeys({"Enter"});
}

void TmuxSession::Resize(int columns, int rows) const {
  RunProgram(Tmux({"resize-window", "-t", std::string(kSessionName), "-x", std::to_string(columns),
                   "-y", std::to_string(rows)}),
             RunOptions{control_dir_});
}

Screen TmuxSession::Capture() const {
  const std::string text = TmuxOutput({"capture-pane", "-p", "-t", std::string(kSessionName)});
  Screen screen;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    screen.push_back(TrimRight(text.substr(start, end - start)));
    start = end + 1;
  }
  return screen;
}

std::pair<int, int> TmuxSession::Cursor() const {
  const std::string xy = TmuxOutput({"display-message", "-p", "#{cursor_y} #{cursor_x}"});
  int row = -1;
  int column = -1;
  std::sscanf(xy.c_str(), "%d %d", &row, &column);
  return {row + 1, column + 1};
}

::testing::AssertionResult TmuxSession::WaitForScreen(
    const std::function<bool(const Screen&)>& done, std::string_view what, Screen* seen,
    std::chrono::seconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  Screen screen;
  for (;;) {
    const bool ended = Ended();  // noted first: the screen captured after it is final
    screen = Capture();
    if (done(screen)) break;
    if (ended) {
      return ::testing::AssertionFailure()
             << "velto ended with exit code " << ReadFile(Control("code")) << " and no screen with "
             << what << "; last screen:\n"
             << ShowScreen(screen);
    }
    if (std::chrono::steady_clock::now() > end) {
      return ::testing::AssertionFailure()
             << "no screen with " << what << " after " << deadline.count() << " s; last screen:\n"
             << ShowScreen(screen);
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  if (seen != nullptr) *seen = screen;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TmuxSession::WaitForText(std::string_view text, Screen* seen) {
  return WaitForScreen([&](const Screen& screen) { return ScreenHas(screen, text); },
                       "\"" + std::string(text) + "\"", seen);
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args{"send-keys", "-t", std::string(kSessionName)};
  args.insert(args.end(), keys.begin(), keys.end());
  RunProgram(Tmux(args), RunOptions{control_dir_});
}

std::optional<int> TmuxSession::VeltoPid() const {
  const auto end = std::chrono::steady_clock::now() + kScreenDeadline;
  while (!PathExists(Control("velto.pid"))) {
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
  return std::stoi(ReadFile(Control("velto.pid")));
}

bool TmuxSession::Ended() const {
  return PathExists(Control("code"));
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::seconds deadline) const {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!Ended()) {
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
  return std::stoi(ReadFile(Control("code")));
}

std::string TmuxSession::TypedForTheShell() const {
  const auto end = std::chrono::steady_clock::now() + kScreenDeadline;
  while (!PathExists(Control("typed.done"))) {
    if (std::chrono::steady_clock::now() > end) return "(nothing noted)";
    std::this_thread::sleep_for(kPollInterval);
  }
  return ReadFile(Control("typed"));
}

std::string TmuxSession::SttyBefore() const {
  return ReadFile(Control("stty.before"));
}

std::string TmuxSession::SttyAfter() const {
  return ReadFile(Control("stty.after"));
}

std::string ShowScreen(const Screen& screen) {
  std::string shown;
  for (size_t i = 0; i < screen.size(); ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%2zu|", i + 1);
    shown += number + screen[i] + "\n";
  }
  return shown;
}

std::string Row(const Screen& screen, int row) {
  if (row < 1 || static_cast<size_t>(row) > screen.size()) return {};
  return screen[static_cast<size_t>(row) - 1];
}

bool ScreenHas(const Screen& screen, std::string_view text) {
  for (const std::string& row : screen) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace velto::e2e
