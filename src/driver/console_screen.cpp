#include "driver/console_screen.h"

#include <optional>

#include "dosservice/run_stop.h"
#include "dosservice/timed_pause.h"
#include "driver/screen_model.h"
#include "driver/screen_render.h"
#include "platform/failure_text.h"

namespace velto {
namespace {

// While the run goes on the terminal is redrawn at most this often, so a walk of a million
// entries writes a few frames a second rather than a million; Sync draws at once.
constexpr std::uint64_t kRefreshNanoseconds = 40'000'000;

}  // namespace

struct ConsoleScreen::Impl {
  Impl(Console& console_in, Clock& clock_in, Printer& printer_in)
      : console(console_in), clock(clock_in), printer(printer_in) {}

  // After a change of the model: the echo to the printer, the terminal when it is due. With
  // no terminal nothing is drawn and no time is due, so the clock is not read.
  void AfterChange() {
    if (!echo_pending.empty()) SendEcho();
    if (!console.HasTerminal()) {
      Forget();
      return;
    }
    const std::uint64_t now = clock.MonotonicNanoseconds();
    if (!drawn || now - last_draw >= kRefreshNanoseconds) DrawAt(now);
  }

  // No terminal shows the model: a terminal that comes is drawn anew at the next change.
  void Forget() {
    drawn = false;
    shown.reset();
  }

  // The model tells the echo what it is written only while the echo is on.
  void SetEcho(bool on) {
    echo = on;
    echo_pending.clear();
    if (on) {
      model.SetEchoObserver([this](std::string_view bytes) { echo_pending += bytes; });
    } else {
      model.SetEchoObserver(nullptr);
    }
  }

  // Brings the terminal up to the model at once, cursor included.
  void Draw() {
    if (!console.HasTerminal()) {
      Forget();
      return;
    }
    DrawAt(clock.MonotonicNanoseconds());
  }

  // Brings the terminal up to the model, cursor included; `now` is when, for the next refresh.
  void DrawAt(std::uint64_t now) {
    PutProgress();
    drawn = true;
    last_draw = now;
    const ScreenView view = ViewFollowingCursor(model.Frame(), console.GetTerminalSize());
    // After a clear, a change of size or a move of the window the terminal is cleared and
    // drawn anew.
    const bool known =
        shown.has_value() && view == shown_view && shown_clears == model.ClearCount();
    const std::string bytes =
        RenderFrame(known ? &*shown : nullptr, model.Frame(), view, console.TextOfTerminal());
    if (!bytes.empty()) console.WriteTerminal(bytes);
    shown = model.Frame();
    shown_view = view;
    shown_clears = model.ClearCount();
  }

  // The progress row kept since it was last written goes into the model.
  void PutProgress() {
    if (!progress_pending) return;
    progress_pending = false;
    progress_end = ShowBoardProgress(model, progress);
  }

  // Before any other change of the model: the progress row kept is written first, in order,
  // and what follows is no longer behind it.
  void BeforeChange() {
    PutProgress();
    progress_end.reset();
  }

  // Sends what the screen received while the echo is on; a printer failure stops the run.
  void SendEcho() {
    if (echo_pending.empty()) return;
    std::string bytes;
    bytes.swap(echo_pending);
    const PrinterStatus status = printer.Write(bytes);
    if (status == PrinterStatus::Ok) return;
    const std::string_view device = printer.DeviceName();
    // Ctrl+P pressed by accident on a machine without a printer ends here.
    const std::string echo_on = " (the printer echo was turned on with Ctrl+P)";
    switch (status) {
      case PrinterStatus::Ok:
        return;
      case PrinterStatus::NotReady:
        RaiseRunError(RunError::DeviceTimeout,
                      FailureText(device, "cannot be opened or is not ready" + echo_on));
      case PrinterStatus::OutOfPaper:
        RaiseRunError(RunError::OutOfPaper, FailureText(device, "out of paper" + echo_on));
      case PrinterStatus::Fault:
        RaiseRunError(RunError::DeviceFault, FailureText(device, "write failed" + echo_on));
    }
  }

  Console& console;
  Clock& clock;
  Printer& printer;
  ScreenModel model;
  // From the opening screen on, the model is what the console shows.
  bool in_use = false;
  bool echo = false;
  std::string echo_pending;
  bool progress_shown = false;  // the indicators' shared turn: shown, then blanked
  // A board run's progress, its tag held here; pending until it is written into the model.
  velto::BoardProgress progress;
  std::string progress_tag;
  bool progress_pending = false;
  // While the progress row is the last thing written: the column behind its text.
  std::optional<int> progress_end;
  // What the terminal shows as the last drawing left it; none when not known.
  std::optional<ScreenFrame> shown;
  ScreenView shown_view;
  std::uint64_t shown_clears = 0;
  bool drawn = false;
  std::uint64_t last_draw = 0;
};

ConsoleScreen::ConsoleScreen(Console& console, Clock& clock, Printer& printer)
    : impl_(std::make_unique<Impl>(console, clock, printer)) {}

ConsoleScreen::~ConsoleScreen() = default;

void ConsoleScreen::OpeningScreen(const std::string& scan_path, const std::string& listing_path,
                                  const std::string& report_path) {
  impl_->BeforeChange();
  impl_->in_use = true;
  ShowOpeningScreen(impl_->model, scan_path, listing_path, report_path);
  impl_->AfterChange();
}

void ConsoleScreen::BoardOpeningScreen(std::string_view board_shown,
                                       std::string_view report_shown) {
  impl_->BeforeChange();
  impl_->in_use = true;
  ShowBoardOpeningScreen(impl_->model, board_shown, report_shown);
  impl_->AfterChange();
}

void ConsoleScreen::BoardProgress(const velto::BoardProgress& progress) {
  Impl& screen = *impl_;
  screen.progress_tag.assign(progress.tag);
  screen.progress = progress;
  screen.progress.tag = screen.progress_tag;
  screen.progress_pending = true;
  screen.AfterChange();
}

void ConsoleScreen::ReadingIndicator() {
  impl_->BeforeChange();
  ShowReadingIndicator(impl_->model, impl_->progress_shown);
  impl_->AfterChange();
}

void ConsoleScreen::WorkingIndicator() {
  impl_->BeforeChange();
  ShowWorkingIndicator(impl_->model, impl_->progress_shown);
  impl_->AfterChange();
}

void ConsoleScreen::CompletionMessage() {
  impl_->BeforeChange();
  ShowCompletionMessage(impl_->model);
  impl_->AfterChange();
}

void ConsoleScreen::Farewell() {
  impl_->BeforeChange();
  ShowFarewell(impl_->model);
  impl_->AfterChange();
}

void ConsoleScreen::FinalClear() {
  impl_->BeforeChange();
  impl_->model.Clear();
  impl_->AfterChange();
}

void ConsoleScreen::Sync() {
  if (impl_->in_use) impl_->Draw();
}

void ConsoleScreen::Pause(std::uint16_t seconds) {
  Sync();
  // The pauses keep the messages readable; where nothing is shown the run goes on at once.
  if (!impl_->console.HasTerminal()) return;
  PauseSeconds(impl_->clock, seconds, [this] { ServeTerminal(); });
}

void ConsoleScreen::ServeTerminal() {
  Console& console = impl_->console;
  // Taking them reads the keys typed, whose requests stay for the statement check.
  const KeyRequests events = console.TakeRequests(kTerminalEvents);
  if (events.Has(Request::Suspend)) console.Suspend();
  if (events.Has(Request::Continued)) console.Resume();
  const bool redraw = !events.taken.empty();
  // What the terminal shows after a stop or a resize is not known: it is drawn anew.
  if (redraw && impl_->in_use) {
    impl_->shown.reset();
    impl_->Draw();
  }
}

KeyWait ConsoleScreen::WaitForKey() {
  for (;;) {
    const KeyWait wait = impl_->console.WaitForKey();
    if (wait != KeyWait::TerminalEvent) return wait;
    ServeTerminal();
  }
}

void ConsoleScreen::WriteStopText(std::string_view text) {
  Impl& screen = *impl_;
  screen.PutProgress();
  const std::optional<int> progress_end = screen.progress_end;
  screen.progress_end.reset();
  // Like DOS's direct console output the stop's text follows standard output, and it is not
  // echoed to the printer.
  if (screen.in_use && screen.console.StandardOutputIsConsole() && screen.console.HasTerminal()) {
    // Behind the progress row's text, as behind the single run's indicator.
    if (progress_end) screen.model.PlaceCursor(kBoardProgressRow, *progress_end);
    screen.model.WriteTeletype(text);
    screen.Draw();
  } else {
    screen.console.WriteStandardOutput(text);
  }
}

void ConsoleScreen::TogglePrinterEcho() {
  impl_->SetEcho(!impl_->echo);
}

}  // namespace velto
