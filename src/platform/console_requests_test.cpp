#include "platform/console_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace velto {
namespace {

TEST(RequestFlagsTest, ATakeClearsOnlyTheKindsItAsksFor) {
  RequestFlags flags;
  EXPECT_FALSE(flags.Pending());
  flags.Note(Request::Break);
  flags.Note(Request::Resized);
  flags.NoteTermination(15);
  EXPECT_TRUE(flags.Pending());
  const KeyRequests events = flags.Take(kTerminalEvents);
  EXPECT_EQ(events.taken.bits(), RequestSet(Request::Resized).bits());
  EXPECT_EQ(events.terminate_signal, 0);
  EXPECT_TRUE(flags.Has(Request::Break));
  const KeyRequests ending = flags.Take(Request::Terminate);
  EXPECT_TRUE(ending.Has(Request::Terminate));
  EXPECT_EQ(ending.terminate_signal, 15);
  EXPECT_TRUE(flags.Take(kEveryRequest).Has(Request::Break));
  EXPECT_FALSE(flags.Pending());
  EXPECT_TRUE(flags.Take(kEveryRequest).taken.empty());
}

// Ctrl+S and Ctrl+P among typed keys; each Ctrl+P turns the echo over, so two cancel out.
TEST(RequestFlagsTest, TypedKeysNoteThePauseAndTheEcho) {
  const struct {
    const char* keys;
    bool pause;
    bool echo;
  } cases[] = {
      {"ab\x1b[A", false, false},    {"x\x13y\x10", true, true}, {"\x10\x10", false, false},
      {"\x10\x10\x10", false, true}, {"\x13\x13", true, false},  {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    RequestFlags flags;
    NoteControlKeys(c.keys, flags);
    const KeyRequests taken = flags.Take(kEveryRequest);
    EXPECT_EQ(taken.Has(Request::Pause), c.pause);
    EXPECT_EQ(taken.Has(Request::Echo), c.echo);
    EXPECT_FALSE(flags.Pending());
  }
}

// Threads noting requests while the run's thread takes them: no request is lost or taken
// twice (the flags of a kind taken at the same time count once).
TEST(RequestFlagsTest, NotedFromOtherThreadsNoneIsLost) {
  RequestFlags flags;
  constexpr int kRounds = 5000;
  std::vector<std::thread> noting;
  std::atomic<int> acknowledged[2] = {0, 0};
  const Request kinds[2] = {Request::Break, Request::Pause};
  for (int t = 0; t < 2; ++t) {
    noting.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        flags.Note(kinds[t]);
        while (acknowledged[t].load() <= i) std::this_thread::yield();
      }
    });
  }
  int taken[2] = {0, 0};
  while (taken[0] < kRounds || taken[1] < kRounds) {
    if (!flags.Pending()) continue;
    const KeyRequests requests = flags.Take(kEveryRequest);
    for (int t = 0; t < 2; ++t) {
      if (!requests.Has(kinds[t])) continue;
      ++taken[t];
      acknowledged[t].store(taken[t]);
    }
  }
  for (std::thread& thread : noting) thread.join();
  EXPECT_EQ(taken[0], kRounds);
  EXPECT_EQ(taken[1], kRounds);
  EXPECT_FALSE(flags.Pending());
}

}  // namespace
}  // namespace velto
