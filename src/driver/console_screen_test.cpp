#include "driver/console_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosservice/run_stop.h"
#include "driver/screen_model.h"
#include "driver/screen_render.h"
#include "driver/screen_rows_testing.h"
#include "driver/vt100_test_terminal.h"
#include "platform/memory/clock_memory.h"
#include "platform/memory/console_memory.h"
#include "platform/memory/printer_memory.h"

namespace velto {
namespace {

constexpr std::uint64_t kMillisecond = 1'000'000;

// How many frames with cells in them were sent: each turns autowrap off once.
std::size_t FramesIn(const std::string& bytes) {
  std::size_t frames = 0;
  for (std::size_t at = bytes.find("\x1b[?7l"); at != std::string::npos;
       at = bytes.find("\x1b[?7l", at + 1)) {
    ++frames;
  }
  return frames;
}

// A screen on the in-memory console, and a model the test drives alongside it as the truth.
struct Rig {
  explicit Rig(TerminalSize size = {80, 25}) { console.facts.terminal_size = size; }

  void Open() {
    screen.OpeningScreen("C:\\UPLOADS", "DIR01.LST", "NEW.TXT");
    ShowOpeningScreen(model, "C:\\UPLOADS", "DIR01.LST", "NEW.TXT");
  }
  void Working() {
    screen.WorkingIndicator();
    ShowWorkingIndicator(model, model_flag);
  }
  void OpenBoard() {
    screen.BoardOpeningScreen("/SRV/BBS/BOARD.TXT", "NEW.TXT");
    ShowBoardOpeningScreen(model, "/SRV/BBS/BOARD.TXT", "NEW.TXT");
  }
  // The screen is told the progress; the model gets it only when the test says it is shown.
  void Progress(const BoardProgress& progress) { screen.BoardProgress(progress); }
  void ModelProgress(const BoardProgress& progress) { ShowBoardProgress(model, progress); }

  // The terminal shows the model's cells that fit and its cursor, and took no liberties.
  void ExpectTerminalShowsModel() const {
    const TerminalSize size = console.facts.terminal_size;
    Vt100TestTerminal terminal(size.columns, size.rows);
    terminal.Feed(console.Terminal());
    ExpectShows(terminal, size);
  }

  // The terminal shows an exact window onto the model, placed where its cursor is the
  // model's: the whole model at 80x25 or more.
  void ExpectShows(const Vt100TestTerminal& terminal, TerminalSize size) const {
    const int rows = std::min(size.rows, kScreenRows);
    const int columns = std::min(size.columns, kScreenColumns);
    const int top = model.CursorRow() - terminal.CursorRow() + 1;
    const int left = std::min(model.CursorColumn(), 80) - terminal.CursorColumn() + 1;
    if (rows == kScreenRows) {
      EXPECT_EQ(top, 1);
    }
    if (columns == kScreenColumns) {
      EXPECT_EQ(left, 1);
    }
    ASSERT_GE(top, 1);
    ASSERT_GE(left, 1);
    ASSERT_LE(top + rows - 1, kScreenRows);
    ASSERT_LE(left + columns - 1, kScreenColumns);
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= columns; ++column) {
        ASSERT_EQ(terminal.At(row, column), Cp437Glyph(model.At(top + row - 1, left + column - 1)))
            << "row " << row << " column " << column;
      }
    }
    EXPECT_EQ(terminal.Faults(), std::vector<std::string>());
  }

  MemoryConsole console;
  FakeClock clock;
  MemoryPrinter printer;
  ConsoleScreen screen{console, clock, printer};
  ScreenModel model;
  bool model_flag = false;
};

TEST(ConsoleScreenTest, TheTerminalFollowsANormalRunAtEverySync) {
  const TerminalSize sizes[] = {{80, 25}, {120, 40}, {40, 10}};
  for (const TerminalSize size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    Rig rig(size);
    rig.Open();
    rig.screen.ReadingIndicator();
    ShowReadingIndicator(rig.model, rig.model_flag);
    for (int entry = 0; entry < 3; ++entry) rig.Working();
    rig.screen.CompletionMessage();
    ShowCompletionMessage(rig.model);
    rig.screen.Sync();
    rig.ExpectTerminalShowsModel();
    rig.screen.Farewell();
    ShowFarewell(rig.model);
    rig.screen.Sync();
    rig.ExpectTerminalShowsModel();
    rig.screen.FinalClear();
    rig.model.Clear();
    rig.screen.Sync();
    rig.ExpectTerminalShowsModel();
  }
}

TEST(ConsoleScreenTest, AMillionIndicatorUpdatesSendAFewFrames) {
  Rig rig;
  rig.Open();
  // A microsecond an entry: the walk takes a second, which is 25 refreshes.
  for (int entry = 0; entry < 1'000'000; ++entry) {
    rig.clock.Advance(1000);
    rig.Working();
  }
  EXPECT_LE(FramesIn(rig.console.Terminal()), 1u + 25u + 1u);
  EXPECT_LT(rig.console.Terminal().size(), 4000u);
  rig.screen.Sync();
  rig.ExpectTerminalShowsModel();
}

TEST(ConsoleScreenTest, UpdatesAreDrawnOnceTheRefreshIsDue) {
  Rig rig;
  rig.Open();
  rig.Working();
  rig.Working();
  EXPECT_EQ(FramesIn(rig.console.Terminal()), 1u);  // the opening screen only
  rig.clock.Advance(40 * kMillisecond);
  rig.Working();
  EXPECT_EQ(FramesIn(rig.console.Terminal()), 2u);
  rig.ExpectTerminalShowsModel();
}

TEST(ConsoleScreenTest, BeforeTheOpeningScreenTheTerminalIsUntouched) {
  Rig rig;
  rig.screen.Sync();
  rig.screen.WriteStopText("\r\nIllegal function call in line 1\r\n");
  rig.screen.Sync();
  EXPECT_EQ(rig.console.Terminal(), "");
  EXPECT_EQ(rig.console.StandardOutput(), "\r\nIllegal function call in line 1\r\n");
}

TEST(ConsoleScreenTest, TheStopWritesThroughTheScreenWhenStandardOutputIsTheConsole) {
  Rig rig;
  rig.Open();
  rig.Working();
  rig.screen.WriteStopText("*Break*");
  rig.model.WriteTeletype("*Break*");
  EXPECT_EQ(rig.console.StandardOutput(), "");
  rig.ExpectTerminalShowsModel();  // drawn at once, no Sync needed
  EXPECT_EQ(RowOf(rig.model, 15).substr(31, 14), "Working*Break*");
}

TEST(ConsoleScreenTest, TheStopFollowsARedirectedStandardOutput) {
  Rig rig;
  rig.console.facts.standard_output_is_console = false;
  rig.Open();
  rig.screen.WriteStopText("\r\nFile not found");
  rig.screen.Sync();
  EXPECT_EQ(rig.console.StandardOutput(), "\r\nFile not found");
  rig.ExpectTerminalShowsModel();  // the model without the stop's text
}

TEST(ConsoleScreenTest, WithoutATerminalNothingIsDrawn) {
  Rig rig;
  rig.console.facts.has_terminal = false;
  rig.console.facts.standard_output_is_console = false;
  rig.Open();
  for (int entry = 0; entry < 10; ++entry) {
    rig.clock.Advance(100 * kMillisecond);
    rig.Working();
  }
  rig.screen.WriteStopText("*Break*");
  rig.screen.Sync();
  EXPECT_EQ(rig.console.Terminal(), "");
  EXPECT_EQ(rig.console.StandardOutput(), "*Break*");
}

TEST(ConsoleScreenTest, ANewTerminalSizeRedrawsFromAClearedTerminal) {
  Rig rig;
  rig.Open();
  rig.screen.Sync();
  rig.console.facts.terminal_size = {40, 10};
  const std::size_t before = rig.console.Terminal().size();
  rig.screen.Sync();
  Vt100TestTerminal terminal(40, 10);
  terminal.Feed("\x1b[?7ljunk\x1b[?7h");
  terminal.Feed(rig.console.Terminal().substr(before));
  rig.ExpectShows(terminal, {40, 10});
}

// On a small terminal the failure report and the key prompt below it stay in view.
TEST(ConsoleScreenTest, ASmallTerminalShowsTheStopsText) {
  Rig rig({40, 10});
  rig.Open();
  for (int entry = 0; entry < 3; ++entry) rig.Working();
  const std::string text = "\r\nFile not found in line 1\r\n\r\nHit any key to return to system";
  rig.screen.WriteStopText(text);
  rig.model.WriteTeletype(text);
  rig.ExpectTerminalShowsModel();
  Vt100TestTerminal terminal(40, 10);
  terminal.Feed(rig.console.Terminal());
  EXPECT_EQ(terminal.CursorRow(), 10);
  EXPECT_EQ(terminal.At(8, 1), U'F');   // the report, two rows above the prompt
  EXPECT_EQ(terminal.At(10, 1), U'H');  // the prompt
}

// Events the hook notes, served: the keys that matter stay noted as requests, a stop, a
// continue or a resize draw the terminal anew.
TEST(ConsoleScreenTest, TheTerminalsEventsAreServed) {
  Rig rig;
  rig.Open();
  const RequestSet keys = Request::Pause | Request::Echo;
  rig.console.Type("ab\x1b[A");
  rig.screen.ServeTerminal();
  EXPECT_FALSE(rig.console.RequestsPending()) << "the keys were read, and none of them matter";
  rig.console.Type("x\x13y\x10");
  rig.screen.ServeTerminal();
  KeyRequests taken = rig.console.TakeRequests(keys);
  EXPECT_TRUE(taken.Has(Request::Pause));
  EXPECT_TRUE(taken.Has(Request::Echo));
  rig.console.Type("\x10\x10");
  rig.screen.ServeTerminal();
  EXPECT_FALSE(rig.console.TakeRequests(keys).Has(Request::Echo))
      << "the echo turned on and off again";

  const struct {
    const char* name;
    Request request;
    int suspends;
    int resumes;
  } events[] = {
      {"stop", Request::Suspend, 1, 0},
      {"continue", Request::Continued, 0, 1},
      {"resize", Request::Resized, 0, 0},
  };
  for (const auto& event : events) {
    SCOPED_TRACE(event.name);
    const int suspends = rig.console.Suspends();
    const int resumes = rig.console.Resumes();
    const std::size_t before = rig.console.Terminal().size();
    rig.console.Note(event.request);
    rig.console.Note(Request::Break);
    rig.screen.ServeTerminal();
    EXPECT_EQ(rig.console.TakeRequests(kEveryRequest).taken.bits(),
              RequestSet(Request::Break).bits())
        << "the event taken, the break left for the statement check";
    EXPECT_EQ(rig.console.Suspends() - suspends, event.suspends);
    EXPECT_EQ(rig.console.Resumes() - resumes, event.resumes);
    Vt100TestTerminal terminal(80, 25);
    terminal.Feed("\x1b[?7lthe shell's prompt\x1b[?7h");
    terminal.Feed(rig.console.Terminal().substr(before));
    rig.ExpectShows(terminal, {80, 25});
  }
}

TEST(ConsoleScreenTest, PausesOnlyWithATerminalAndServesItMeanwhile) {
  Rig rig;
  rig.Open();
  rig.clock.OnSleep([&](std::uint64_t) { rig.console.Note(Request::Suspend); });
  rig.screen.Pause(2);
  ASSERT_EQ(rig.clock.Sleeps().size(), 1u);
  EXPECT_GE(rig.clock.Sleeps()[0], 1'900 * kMillisecond);
  EXPECT_EQ(rig.console.Suspends(), 1) << "a stop during the pause is served at once";

  Rig detached;
  detached.console.facts.has_terminal = false;
  detached.Open();
  detached.screen.Pause(3);
  EXPECT_TRUE(detached.clock.Sleeps().empty());
}

TEST(ConsoleScreenTest, AKeyWaitServesEventsAndWaitsOn) {
  Rig rig;
  rig.Open();
  rig.console.QueueKey(KeyWait::TerminalEvent);
  rig.console.QueueKey(KeyWait::Key);
  rig.console.Note(Request::Resized);
  rig.console.facts.terminal_size = {40, 10};
  EXPECT_EQ(rig.screen.WaitForKey(), KeyWait::Key);
  EXPECT_EQ(rig.console.KeyWaits(), 2);
  EXPECT_FALSE(rig.console.RequestsPending());
}

TEST(ConsoleScreenTest, ThePrinterEchoGetsWhatTheScreenIsWritten) {
  Rig rig;
  rig.Open();
  rig.Working();
  rig.screen.TogglePrinterEcho();
  rig.Working();
  rig.screen.CompletionMessage();
  rig.screen.WriteStopText("*Break*");  // the stop's text is not echoed
  rig.screen.TogglePrinterEcho();
  rig.screen.Farewell();
  EXPECT_EQ(rig.printer.bytes, "       Work Completed\r\n\r\n");
}

TEST(ConsoleScreenTest, APrinterFailureStopsTheRun) {
  const struct {
    PrinterStatus status;
    std::uint8_t number;
    const char* detail;
  } cases[] = {
      {PrinterStatus::NotReady, Number(RunError::DeviceTimeout),
       "PRN: cannot be opened or is not ready (the printer echo was turned on with Ctrl+P)"},
      {PrinterStatus::OutOfPaper, Number(RunError::OutOfPaper),
       "PRN: out of paper (the printer echo was turned on with Ctrl+P)"},
      {PrinterStatus::Fault, Number(RunError::DeviceFault),
       "PRN: write failed (the printer echo was turned on with Ctrl+P)"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.number);
    Rig rig;
    rig.Open();
    rig.screen.TogglePrinterEcho();
    rig.printer.status = test_case.status;
    rig.printer.name = "PRN";  // the device's name once: no "printer PRN"
    try {
      rig.Working();
      ADD_FAILURE() << "no stop";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.kind, StopKind::RunError);
      EXPECT_EQ(Number(stop.error), test_case.number);
      EXPECT_EQ(stop.detail, test_case.detail);
    }
  }
}

// The terminal gets, byte for byte, what the renderer gives for the frame it last showed and
// the model's frame at each refresh that fell due, and at each Sync: the indicators drawn at
// 40 ms, whatever their turn, the last item's state at the Sync before the closing screen.
TEST(ConsoleScreenTest, TheTerminalGetsTheRenderedFramesAtEachRefresh) {
  const struct {
    const char* name;
    int items;
    std::uint64_t per_item;
  } cases[] = {
      {"one item", 1, 0},
      {"two items, none due", 2, 0},
      {"an odd count, some due", 7, 15 * kMillisecond},
      {"an even count, all due", 6, 40 * kMillisecond},
  };
  const ScreenView view{{80, 25}, 1, 1};
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    Rig rig;
    rig.Open();
    std::string expected = RenderFrame(nullptr, rig.model.Frame(), view);
    ScreenFrame shown = rig.model.Frame();
    std::uint64_t last_draw = rig.clock.Now();
    const auto item = [&](auto screen_write, auto model_write) {
      rig.clock.Advance(test_case.per_item);
      (rig.screen.*screen_write)();
      model_write(rig.model, rig.model_flag);
      if (rig.clock.Now() - last_draw < 40 * kMillisecond) return;
      expected += RenderFrame(&shown, rig.model.Frame(), view);
      shown = rig.model.Frame();
      last_draw = rig.clock.Now();
    };
    for (int i = 0; i < test_case.items; ++i) {
      item(&ConsoleScreen::ReadingIndicator, ShowReadingIndicator);
    }
    for (int i = 0; i < test_case.items; ++i) {
      item(&ConsoleScreen::WorkingIndicator, ShowWorkingIndicator);
    }
    EXPECT_EQ(rig.console.Terminal(), expected);
    rig.screen.Sync();
    expected += RenderFrame(&shown, rig.model.Frame(), view);
    EXPECT_EQ(rig.console.Terminal(), expected);
    rig.ExpectTerminalShowsModel();
  }
}

// A break while the listing is read: "*Break*" follows the indicator's text, or its blanks,
// as the last item left it, though the refresh was not due for it.
TEST(ConsoleScreenTest, ABreakMidListingFollowsTheLastIndicator) {
  const struct {
    int items;
    const char* field;
  } cases[] = {
      {1, "Reading Data*Break*"},
      {2, "            *Break*"},
      {5, "Reading Data*Break*"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.items);
    Rig rig;
    rig.Open();
    for (int i = 0; i < test_case.items; ++i) {
      rig.screen.ReadingIndicator();
      ShowReadingIndicator(rig.model, rig.model_flag);
    }
    rig.screen.WriteStopText("*Break*");
    rig.model.WriteTeletype("*Break*");
    EXPECT_EQ(RowOf(rig.model, 15).substr(31, 19), test_case.field);
    rig.ExpectTerminalShowsModel();
  }
}

// Where nothing is shown nothing is timed: no clock is read for the indicators, and the
// printer echo still gets each one's text.
TEST(ConsoleScreenTest, WithoutATerminalTheIndicatorsReadNoClock) {
  Rig rig;
  rig.console.facts.has_terminal = false;
  rig.console.facts.standard_output_is_console = false;
  rig.Open();
  rig.screen.ReadingIndicator();
  rig.screen.TogglePrinterEcho();
  for (int item = 0; item < 3; ++item) rig.screen.ReadingIndicator();
  for (int entry = 0; entry < 1000; ++entry) {
    rig.clock.Advance(kMillisecond);
    rig.screen.WorkingIndicator();
  }
  EXPECT_EQ(rig.clock.MonotonicReads(), 0u);
  EXPECT_EQ(rig.console.Terminal(), "");
  std::string echoed = "            Reading Data            ";
  for (int entry = 0; entry < 500; ++entry) echoed += "Working       ";
  EXPECT_EQ(rig.printer.bytes, echoed);
}

// A board run tells the screen of every file walked: the terminal gets a few frames, and at
// the Sync the last progress.
TEST(ConsoleScreenTest, ABoardsProgressIsDrawnAtTheRefreshOnly) {
  Rig rig;
  rig.OpenBoard();
  const std::string tags[] = {"DOORS", "GAMES", "UPLOADS"};
  BoardProgress last;
  // A microsecond a file: 100,000 files in a tenth of a second, which is 2 refreshes.
  for (std::uint64_t file = 1; file <= 100'000; ++file) {
    rig.clock.Advance(1000);
    const std::size_t area = 1 + file / 40'000;
    last = {area, 3, tags[area - 1], area - 1, file};
    rig.Progress(last);
  }
  EXPECT_LE(FramesIn(rig.console.Terminal()), 1u + 2u);
  rig.screen.Sync();
  rig.ModelProgress(last);
  rig.ExpectTerminalShowsModel();
  EXPECT_EQ(RowOf(rig.model, 13).substr(0, 22), "Area 3 of 3 - UPLOADS ");
}

// Whatever the terminal's size, its window shows the progress row; from 40 columns on, from
// its first column, however long the counts.
TEST(ConsoleScreenTest, EveryTerminalShowsTheProgressRow) {
  const struct {
    TerminalSize size;
    std::u32string row;  // what the terminal's bottom row begins with
  } cases[] = {
      {{80, 25}, U""},
      {{120, 40}, U""},
      {{40, 10}, U"Area 137 of 200 - UPLOADS_AND_NEW"},
      {{40, 3}, U"Area 137 of 200 - UPLOADS_AND_NEW"},
      {{20, 5}, U"0 - UPLOADS_AND_NEW "},
  };
  for (const auto& test_case : cases) {
    const TerminalSize size = test_case.size;
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    Rig rig(size);
    rig.OpenBoard();
    const BoardProgress progress{137, 200, "UPLOADS_AND_NEW", 136, 123'456'789};
    rig.Progress(progress);
    rig.screen.Sync();
    rig.ModelProgress(progress);
    rig.ExpectTerminalShowsModel();
    Vt100TestTerminal terminal(size.columns, size.rows);
    terminal.Feed(rig.console.Terminal());
    const int row = std::min(size.rows, kBoardProgressRow);
    EXPECT_EQ(terminal.CursorRow(), row);
    for (std::size_t i = 0; i < test_case.row.size(); ++i) {
      EXPECT_EQ(terminal.At(row, static_cast<int>(i) + 1), test_case.row[i]) << "column " << i + 1;
    }
  }
}

// A break between refreshes: the last progress written, "*Break*" behind its whole text and
// the key prompt below, as behind the single run's indicator.
TEST(ConsoleScreenTest, ABreakFollowsTheProgressRow) {
  Rig rig;
  rig.OpenBoard();
  rig.Progress({1, 2, "DOORS", 0, 10});
  const BoardProgress last{2, 2, "GAMES", 1, 250};
  rig.Progress(last);
  rig.screen.WriteStopText("*Break*");
  rig.screen.WriteStopText("\r\nHit any key to return to system");
  rig.ModelProgress(last);
  rig.model.PlaceCursor(kBoardProgressRow, 65);
  rig.model.WriteTeletype("*Break*\r\nHit any key to return to system");
  EXPECT_EQ(RowOf(rig.model, 13).substr(40, 31), "Areas Done 1 - Files 250*Break*");
  rig.ExpectTerminalShowsModel();
}

// The closing messages after a progress not yet drawn: the row written first, below it the
// single run's messages.
TEST(ConsoleScreenTest, TheClosingMessagesFollowTheLastProgress) {
  Rig rig;
  rig.OpenBoard();
  const BoardProgress last{3, 3, "UPLOADS", 3, 42};
  rig.Progress(last);
  rig.screen.CompletionMessage();
  rig.screen.Farewell();
  rig.screen.Sync();
  rig.ModelProgress(last);
  ShowCompletionMessage(rig.model);
  ShowFarewell(rig.model);
  rig.ExpectTerminalShowsModel();
  EXPECT_EQ(RowOf(rig.model, 18).substr(0, 25), "Thank You For Using VELTO");
}

// Without a terminal a board run's screen costs nothing: no clock read, nothing written.
TEST(ConsoleScreenTest, WithoutATerminalTheBoardsProgressReadsNoClock) {
  Rig rig;
  rig.console.facts.has_terminal = false;
  rig.console.facts.standard_output_is_console = false;
  rig.OpenBoard();
  for (std::uint64_t file = 1; file <= 1000; ++file) {
    rig.clock.Advance(kMillisecond);
    rig.Progress({1, 1, "DOORS", 0, file});
  }
  rig.screen.CompletionMessage();
  rig.screen.Sync();
  EXPECT_EQ(rig.clock.MonotonicReads(), 0u);
  EXPECT_EQ(rig.console.Terminal(), "");
  EXPECT_EQ(rig.console.StandardOutput(), "");
}

}  // namespace
}  // namespace velto
