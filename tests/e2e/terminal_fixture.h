#pragma once
// What the terminal tests share: the screens velto should show, the boards it runs on, and
// the checks made after every run in tmux.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "report.h"
#include "tmux.h"

namespace velto::e2e {

inline const std::string kFarewell = "Thank You For Using VELTO";
inline const std::string kKeyPrompt = "Hit any key to return to system";
// Entries of the directory whose walk a key or a signal interrupts: seconds of walk.
inline constexpr int kSlowDirectoryEntries = 5'000;

// The opening screen of a run with these three arguments: the banner on rows 1, 3 and 4,
// each label with its path from row 8; a path of more than 46 characters does not fit behind
// its label and begins on the next row, going on into the row after beyond 80 characters.
inline Screen OpeningScreen(std::string_view scan, std::string_view listing,
                            std::string_view report) {
  Screen screen(25);
  screen[0] = std::string(18, ' ') + "Trovant To RBBS Files Directory";
  screen[2] = std::string(28, ' ') + "Version 1.01 - 05/15/90";
  screen[3] = std::string(26, ' ') + "(c) 2026 The VELTO developers";
  const std::pair<std::string_view, std::string_view> lines[] = {
      {"Checking DOS Directory          - ", scan},
      {"To RBBS Files Directory Listing - ", listing},
      {"Output File                     - ", report},
  };
  size_t row = 7;
  for (const auto& [label, path] : lines) {
    if (path.size() <= 46) {
      screen[row++] = std::string(label) + std::string(path);
      continue;
    }
    screen[row++] = std::string(label.substr(0, label.size() - 1));  // its blank trimmed
    for (size_t at = 0; at < path.size(); at += 80) screen[row++] = path.substr(at, 80);
  }
  return screen;
}

// Whether the screen is `expected`, row for row; both screens otherwise.
inline ::testing::AssertionResult ScreenIs(const Screen& actual, const Screen& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected screen:\n"
                                       << ShowScreen(expected) << "actual screen:\n"
                                       << ShowScreen(actual);
}

class TerminalTest : public E2eTest {
 protected:
  // A small board in `directory`: one file and a listing of two items (so the field is blank
  // when the walk begins); the runs put the report beside the board.
  void MakeSmallBoard(const std::string& directory = "BOARD") {
    WriteFile(At(directory + "/ONE.ZIP"), "one");
    WriteFile(At(directory + "/FILES.BBS"), "FILES.BBS      1\r\nTWO.ZIP        1\r\n");
  }

  // The board BIG (or `directory`), whose walk lasts long enough to be stopped in the middle,
  // with its listing beside it.
  void MakeSlowBoard(const std::string& directory = "BIG") {
    MakeSlowLinks(At(directory), At("CHAIN"), "F", kSlowDirectoryEntries);
    WriteFile(At("FILES.BBS"), "NONE.ZIP       1\r\nNEITHER.ZIP    1\r\n");
  }

  // A started session running velto with `args` in the test's directory; the session's
  // control files stay out of the scanned directories.
  std::unique_ptr<TmuxSession> StartSession(std::vector<std::string> args, PaneSetup setup = {}) {
    auto session =
        std::make_unique<TmuxSession>(At(".tmux"), std::move(args), temp_.path(), std::move(setup));
    const auto started = session->Start();
    EXPECT_TRUE(started);
    return started ? std::move(session) : nullptr;
  }

  // Waits until the walk shows "Working" at row 15, column 32.
  static ::testing::AssertionResult WaitForWalk(TmuxSession& session) {
    return session.WaitForScreen(
        [](const Screen& screen) { return Row(screen, 15) == std::string(31, ' ') + "Working"; },
        "\"Working\" at row 15");
  }

  // Waits until velto's process is in the state `want` of /proc/PID/stat ('T' stopped, 'S'
  // asleep) and, when `syscall` is not 0, blocked in that system call (/proc/PID/syscall).
  static ::testing::AssertionResult WaitForProcess(TmuxSession& session, char want,
                                                   long syscall = 0) {
    const std::optional<int> pid = session.VeltoPid();
    if (!pid) return ::testing::AssertionFailure() << "no pid";
    const std::string proc = "/proc/" + std::to_string(*pid);
    std::string stat;
    std::string call;
    const auto end = std::chrono::steady_clock::now() + kScreenDeadline;
    while (std::chrono::steady_clock::now() < end) {
      stat = ReadProcFile(proc + "/stat");
      call = syscall == 0 ? "" : ReadProcFile(proc + "/syscall");
      const size_t state = stat.rfind(')');
      const bool in_state =
          state != std::string::npos && state + 2 < stat.size() && stat[state + 2] == want;
      if (in_state && (syscall == 0 || std::atol(call.c_str()) == syscall)) {
        return ::testing::AssertionSuccess();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionFailure()
           << "velto is not in state " << want << ": " << stat << " / syscall " << call;
  }

  // Waits until the report holds more than `size` bytes: the walk goes on.
  static ::testing::AssertionResult WaitForReportPast(const std::string& report, off_t size) {
    const auto end = std::chrono::steady_clock::now() + kScreenDeadline;
    while (FileSize(report) <= size) {
      if (std::chrono::steady_clock::now() > end) {
        return ::testing::AssertionFailure() << report << " stays at " << size << " bytes";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionSuccess();
  }

  static std::string ReadProcFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The terminal's settings are those it had before velto started.
  static void ExpectSettingsPutBack(const TmuxSession& session) {
    EXPECT_FALSE(session.SttyBefore().empty());
    EXPECT_EQ(session.SttyAfter(), session.SttyBefore()) << "stty -g before and after";
  }

  // The slow board's report after a stopped walk: the header and complete entry lines of
  // the first entries in order, and no footer.
  void ExpectReportWithoutFooter() { ExpectSlowBoardReport(false); }

  // The slow board's report after a whole walk: every entry once, in order, and the footer.
  void ExpectWholeReport() { ExpectSlowBoardReport(true); }

  void ExpectSlowBoardReport(bool whole) {
    const std::string report = ReadFile(FindIgnoringCase(temp_.path(), "NEW.TXT"));
    const std::vector<std::string> lines = SplitLines(report);
    ASSERT_GE(lines.size(), 6u) << Visible(report.substr(0, 1000));
    std::string header;
    const std::time_t now = std::time(nullptr);
    ASSERT_TRUE(MaskStamps(report.substr(0, report.find("\r\n") + 2), now - 3600, now, header));
    EXPECT_EQ(header, std::string(kMaskedStamp) + "\r\n");
    EXPECT_EQ(lines[1], "DOS Directory                  - BIG");
    EXPECT_EQ(lines[2], "To RBBS File Directory Listing - ..\\FILES.BBS");
    EXPECT_EQ(lines[4], std::string(80, '-'));
    EXPECT_EQ(lines.back(), "") << "the last line is complete";
    // The footer: a rule, "Report Completed" with the stamp, a line of one blank.
    const size_t footer = whole ? 3 : 0;
    ASSERT_GE(lines.size(), 6u + footer);
    const size_t entries = lines.size() - 6 - footer;
    const std::regex entry(R"(F(\d{6}) {16}0  \d\d/\d\d/\d\d  \d\d:\d\d[ap]  )");
    for (size_t i = 5; i < 5 + entries; ++i) {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(lines[i], match, entry)) << "line " << i + 1 << ": " << lines[i];
      ASSERT_EQ(std::stoul(match[1].str()), i - 5) << "entries in the walk's order";
    }
    if (whole) {
      EXPECT_EQ(entries, static_cast<size_t>(kSlowDirectoryEntries)) << "each entry once";
      EXPECT_EQ(lines[5 + entries], std::string(80, '-'));
      EXPECT_EQ(lines[6 + entries].rfind("Report Completed - ", 0), 0u) << lines[6 + entries];
      EXPECT_EQ(lines[7 + entries], " ");
    } else {
      EXPECT_LT(entries, static_cast<size_t>(kSlowDirectoryEntries)) << "walk stopped";
    }
  }
};

}  // namespace velto::e2e
