#include "reconcile/listing_heads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dosservice/run_stop.h"
#include "platform/dos_names.h"
#include "platform/memory/file_system_memory.h"
#include "reconcile/name_table.h"

namespace velto {
namespace {

// A listing whose heads the table may read back: it hands out the heads of `bytes` by the
// reader, and notes every place asked for.
class RecordingHeads : public HeadSource {
 public:
  RecordingHeads(std::string bytes, bool can_read_again)
      : bytes_(std::move(bytes)), can_read_again_(can_read_again) {}
  bool CanReadAgain() override {
    ++asked;
    return can_read_again_;
  }
  bool AnyHead(std::span<const std::uint64_t> offsets, std::string_view first_word,
               const std::function<bool(std::string_view head)>& visit) override {
    ++sessions;
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
    for (const std::uint64_t offset : offsets) {
      read_at.push_back(offset);
      MemoryByteSource source(bytes_.substr(offset));
      ListingReader reader(source);
      const std::string head = reader.ReadItem().head;
      EXPECT_TRUE(EqualIgnoringAsciiCase(head.substr(0, first_word.size()), first_word));
      if (visit(head)) return true;
    }
    return false;
  }
  int asked = 0;
  int sessions = 0;  // calls of AnyHead
  std::vector<std::uint64_t> read_at;

 private:
  std::string bytes_;
  bool can_read_again_;
};

constexpr const char* kBoard =
    "\xEF\xBB\xBFmy file.zip 1024  01-01-90  A file with blanks in its name\r\n"
    "FOO.ZIP     2048  01-01-90  Photo,HIDDEN.EXE     by me\r\n"
    "my other.zip the\ttab ends it\r\n"
    "\"quoted name.arc\"  512\r\n"
    "BAR.ZIP\r\n";

// A table of kBoard whose rests have `room` bytes in memory, the heads read back from
// `heads` (owned by the table).
std::unique_ptr<NameTable> TableOf(RecordingHeads*& heads, bool can_read_again, std::size_t room) {
  auto table = std::make_unique<NameTable>(NameTable::kCapacity, room);
  auto source = std::make_unique<RecordingHeads>(kBoard, can_read_again);
  heads = source.get();
  table->ReadRestsBackFrom(std::move(source));
  MemoryByteSource bytes(kBoard, 2);  // the mark and the items across reads
  ListingReader reader(bytes);
  while (!reader.AtEnd()) {
    const ListingItem& item = reader.ReadItem();
    EXPECT_TRUE(table->Store(item, reader.Start().offset));
  }
  return table;
}

// The same answers whether the rests are in memory or read back; only the names with a blank
// or a tab after a first word that has rests read the listing, each such rest once.
TEST(NameTableRestsTest, ReadBackRestsListWhatKeptOnesList) {
  struct Case {
    const char* name;
    bool listed;
    std::size_t reads;  // when the rests are read back
  };
  const Case cases[] = {
      {"my file.zip", true, 0},  // its 12-column field lists it
      {"MY FILE.ZIP", true, 0},
      {"my file.zip 1024", true, 2},  // "my" has two rests: both may be read
      {"MY FILE.ZIP 1024", true, 2},
      {"my file.zip  1024", false, 0},  // no beginning holds two blanks in a row
      {"my other.zip the", true, 2},
      {"my other.zip the\ttab", false, 0},  // nor a tab
      {"my other.zip th", false, 2},
      {"my", true, 0},
      {"my fil", false, 2},
      {"FOO.ZIP", true, 0},
      {"FOO.ZIP     2048", false, 0},
      {"FOO.ZIP 2048", false, 1},  // the blanks as they stand
      {"HIDDEN.EXE", true, 0},
      {"quoted name.arc", true, 1},
      {"quoted name.ar", false, 1},
      {"BAR.ZIP", true, 0},
      {"BAR.ZIP x", false, 0},  // a first word without rests
      {"NONE.ZIP", false, 0},
  };
  for (const std::size_t room : {std::size_t{0}, NameTable::kRestsInMemory}) {
    for (const bool can_read_again : {true, false}) {
      RecordingHeads* heads = nullptr;
      const std::unique_ptr<NameTable> table = TableOf(heads, can_read_again, room);
      const bool read_back = room == 0 && can_read_again;
      EXPECT_EQ(heads->asked, room == 0 ? 1 : 0) << "asked once, when the room is outgrown";
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (read_back ? " read back" : " in memory"));
        heads->read_at.clear();
        EXPECT_EQ(IsNameListed(*table, c.name), c.listed);
        EXPECT_LE(heads->read_at.size(), read_back ? c.reads : 0);
        EXPECT_LE(heads->sessions, 1) << "one reading again per lookup";
        heads->sessions = 0;
        if (read_back && c.reads == 1) {
          EXPECT_EQ(heads->read_at.size(), 1u);
        }
      }
    }
  }
}

// Places that go past 0 and across the reader's buffers are exact: the line of each first
// word is read again, byte order mark and quote and all.
TEST(NameTableRestsTest, PlacesAreTheItemsLineStarts) {
  RecordingHeads* heads = nullptr;
  const std::unique_ptr<NameTable> table = TableOf(heads, true, 0);
  EXPECT_TRUE(IsNameListed(*table, "quoted name.arc"));
  const std::string board = kBoard;
  ASSERT_EQ(heads->read_at.size(), 1u);
  EXPECT_EQ(heads->read_at[0], board.find("\"quoted"));
  heads->read_at.clear();
  EXPECT_TRUE(IsNameListed(*table, "my file.zip 1024"));
  for (const std::uint64_t at : heads->read_at) {
    EXPECT_TRUE(at == board.find("my file") || at == board.find("my other")) << at;
  }
}

// An item stored without its place keeps its rest in memory, read-back table or not.
TEST(NameTableRestsTest, AnItemWithoutAPlaceKeepsItsRest) {
  NameTable table(NameTable::kCapacity, 0);
  auto source = std::make_unique<RecordingHeads>("", true);
  RecordingHeads& heads = *source;
  table.ReadRestsBackFrom(std::move(source));
  ASSERT_TRUE(table.Store({"my long name", "my long name.zip  1024"}));
  EXPECT_TRUE(IsNameListed(table, "my long name.zip"));
  EXPECT_FALSE(IsNameListed(table, "my long name.zi"));
  EXPECT_EQ(heads.sessions, 0);
}

class ListingHeadsTest : public ::testing::Test {
 protected:
  ListingHeadsTest() {
    fs.AddDirectory("C:\\UPLOADS");
    fs.SetCurrentDirectoryForTest("C:\\UPLOADS");
    fs.AddFile("C:\\UPLOADS\\DIR01.LST", kBoard, {0x0021, 0x0100});
  }

  // Loads DIR01.LST into a table that reads its rests back from the first one on.
  void Load() {
    LoadNameTable(fs, check, "DIR01.LST", table, {});
    loads = Counts();
  }
  // The calls of each kind that read the listing: opens, reads (one per place read, where its
  // head fits the reader's buffer), closes.
  std::vector<std::uint32_t> Counts() const {
    return {fs.CallCount(FsCall::OpenListing), fs.CallCount(FsCall::Read),
            fs.CallCount(FsCall::Close)};
  }
  // The stop of a lookup of `name`, or nothing.
  std::optional<RunStop> StopOf(std::string_view name) {
    try {
      IsNameListed(table, name);
    } catch (const RunStop& stop) {
      return stop;
    }
    return std::nullopt;
  }

  struct NoCheck : StatementCheck {
    void Before(Statement) override {}
  } check;
  MemoryFileSystem fs;
  NameTable table{NameTable::kCapacity, 0};
  std::vector<std::uint32_t> loads;
};

// A name of one word, or one whose first word has no rests, reads nothing more; a name that
// needs a rest opens the listing again, reads it at the rest's place, and closes it.
TEST_F(ListingHeadsTest, OnlyANameThatNeedsARestReadsTheListingAgain) {
  Load();
  EXPECT_TRUE(IsNameListed(table, "FOO.ZIP"));
  EXPECT_TRUE(IsNameListed(table, "my"));
  EXPECT_FALSE(IsNameListed(table, "BAR.ZIP x"));
  EXPECT_FALSE(IsNameListed(table, "none at all"));
  EXPECT_EQ(Counts(), loads);
  EXPECT_TRUE(IsNameListed(table, "quoted name.arc"));
  const std::vector<std::uint32_t> after = Counts();
  EXPECT_EQ(after[0], loads[0] + 1);
  EXPECT_EQ(after[0] - loads[0], after[1] - loads[1]) << "one read per open";
  EXPECT_EQ(after[0] - loads[0], after[2] - loads[2]) << "every open closed";
  EXPECT_TRUE(fs.OpenHandles().empty());
  // The two rests of "my" in one opening, a seek to each as needed.
  EXPECT_TRUE(IsNameListed(table, "my other.zip the"));
  const std::vector<std::uint32_t> both = Counts();
  EXPECT_EQ(both[0], after[0] + 1);
  EXPECT_GE(both[1] - after[1], 1u);
  EXPECT_LE(both[1] - after[1], 2u);
  EXPECT_EQ(both[2], after[2] + 1);
  EXPECT_TRUE(fs.OpenHandles().empty());
  // Asked again at once (the walk asks twice of an entry), or another name of the same first
  // word in any letters, the heads kept answer; a name of another first word reads again.
  EXPECT_TRUE(IsNameListed(table, "my other.zip the"));
  EXPECT_FALSE(IsNameListed(table, "MY other.zip th"));
  EXPECT_TRUE(IsNameListed(table, "My File.zip 1024"));
  EXPECT_EQ(Counts(), both);
  EXPECT_TRUE(IsNameListed(table, "quoted name.arc"));
  EXPECT_EQ(Counts()[0], both[0] + 1) << "another first word reads again";
}

// The names of one first word, in any of its spellings, come one after another in the walk:
// the first of them reads all its places in one opening, the rest read nothing.
TEST_F(ListingHeadsTest, ARunOfNamesOfOneFirstWordReadsTheListingOnce) {
  struct Case {
    const char* why;
    std::string listing;
    std::vector<std::string> names;  // each looked up twice, as the walk asks
    std::vector<bool> listed;
    std::uint32_t places;  // the items of the first word: one seek each
  };
  std::string continued;
  for (int n = 1; n <= 3000; ++n) {
    continued +=
        "              The file number " + std::to_string(n) + " is described further here\r\n";
  }
  std::vector<std::string> files;
  for (int n = 1; n <= 100; ++n) files.push_back("The file " + std::to_string(n) + ".zip");
  const Case cases[] = {
      {"three spellings",
       "my a x\r\nMy b x\r\nMY c x\r\n",
       {"my zz", "MY B x", "mY c"},
       {false, true, true},
       3},
      {"continuation lines", continued, files, std::vector<bool>(files.size(), false), 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs.AddFile("C:\\UPLOADS\\DIR01.LST", c.listing, {0x0021, 0x0100});
    Load();
    for (std::size_t at = 0; at < c.names.size(); ++at) {
      EXPECT_EQ(IsNameListed(table, c.names[at]), c.listed[at]) << c.names[at];
      EXPECT_EQ(IsNameListed(table, c.names[at]), c.listed[at]) << c.names[at];
    }
    const std::vector<std::uint32_t> after = Counts();
    EXPECT_EQ(after[0] - loads[0], 1u) << "one opening";
    EXPECT_EQ(after[1] - loads[1], c.places) << "one read per place";
    EXPECT_TRUE(fs.OpenHandles().empty());
  }
}

// Heads of one first word beyond the room kept are read per lookup, up to the place that
// lists the name: the answers stay those of the listing.
TEST_F(ListingHeadsTest, HeadsBeyondTheRoomKeptAreReadPerLookup) {
  const std::string text(250, 'x');
  std::string listing;
  const std::size_t lines = ListingHeads::kKeptBytes / (4 + text.size() + 12) + 1;
  for (std::size_t n = 0; n < lines; ++n) listing += "The " + text + "\r\n";
  listing += "The last one\r\n";
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", listing, {0x0021, 0x0100});
  Load();
  EXPECT_TRUE(IsNameListed(table, "The last"));
  EXPECT_FALSE(IsNameListed(table, "The zz"));
  const std::vector<std::uint32_t> twice = Counts();
  EXPECT_EQ(twice[0] - loads[0], 2u) << "too many to keep: read again";
  EXPECT_EQ(twice[1] - loads[1], 2 * (lines + 1));
  EXPECT_TRUE(IsNameListed(table, "THE " + text));
  const std::vector<std::uint32_t> first = Counts();
  EXPECT_EQ(first[0], twice[0] + 1);
  EXPECT_EQ(first[1], twice[1] + 1) << "up to the first place that lists it";
  EXPECT_TRUE(fs.OpenHandles().empty());
}

// A board of the usual size keeps its rests in memory: no lookup reads the listing again.
TEST_F(ListingHeadsTest, ABoardWithinTheRoomNeverReadsAgain) {
  NameTable roomy;
  LoadNameTable(fs, check, "DIR01.LST", roomy, {});
  const std::vector<std::uint32_t> loaded = Counts();
  EXPECT_TRUE(IsNameListed(roomy, "my file.zip 1024"));
  EXPECT_TRUE(IsNameListed(roomy, "quoted name.arc"));
  EXPECT_EQ(Counts(), loaded);
}

// A listing that is no longer what was loaded stops the run as an unreadable listing does,
// saying it changed; the file is left closed.
TEST_F(ListingHeadsTest, AChangedListingStopsTheRun) {
  struct Change {
    const char* why;
    std::string bytes;
    FileStamp stamp;
  };
  const std::string same_size_other_lines = std::string(kBoard).replace(0, 5, "\r\n\r\n\r");
  const Change changes[] = {
      {"shorter", "my file.zip\r\n", {0x0021, 0x0100}},
      {"another time", kBoard, {0x0021, 0x0200}},
      {"other lines, same size and time", same_size_other_lines, {0x0021, 0x0100}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.why);
    fs.AddFile("C:\\UPLOADS\\DIR01.LST", kBoard, {0x0021, 0x0100});
    Load();
    fs.AddFile("C:\\UPLOADS\\DIR01.LST", c.bytes, c.stamp);
    const std::optional<RunStop> stop = StopOf("my file.zip 1024");
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->error, RunError::PathFileAccessError);
    EXPECT_NE(stop->detail.find("DIR01.LST: listing changed during the run"), std::string::npos)
        << stop->detail;
    EXPECT_TRUE(fs.OpenHandles().empty());
  }
}

// A listing that can no longer be opened stops the run, saying so and why (the twin keeps the
// node, so a directory in the file's place is the same file that refuses its open).
TEST_F(ListingHeadsTest, AListingThatCannotBeOpenedStopsTheRun) {
  Load();
  fs.AddDirectory("C:\\UPLOADS\\DIR01.LST");
  const std::optional<RunStop> stop = StopOf("quoted name.arc");
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->error, RunError::PathFileAccessError);
  EXPECT_EQ(stop->detail, "DIR01.LST: listing cannot be read again: access denied");
}

// A device (on a real system, a fifo too) put where the listing was is never opened: its
// open could wait for a writer for ever. The path is looked at first.
TEST_F(ListingHeadsTest, ADeviceInTheListingsPlaceIsNeverOpened) {
  Load();
  fs.AddDevice("C:\\UPLOADS\\DIR01.LST");
  const std::optional<RunStop> stop = StopOf("quoted name.arc");
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->error, RunError::PathFileAccessError);
  EXPECT_EQ(stop->detail, "DIR01.LST: listing changed during the run: it is not the file it was");
  EXPECT_EQ(Counts(), loads) << "nothing opened, read or closed";
}

// Each call of the reading again refused in turn: the run stops by the refusal's rule for a
// read of the listing, its line saying the listing cannot be read again and why (it did not
// change), or that it is gone; and no handle is left open.
TEST_F(ListingHeadsTest, RefusedCallsOfTheReadingAgainStopTheRun) {
  struct Fault {
    FsCall call;
    DosError refusal;
    RunError error;
    const char* detail;
  };
  const Fault faults[] = {
      {FsCall::OpenListing, DosError::AccessDenied, RunError::PathFileAccessError,
       "DIR01.LST: listing cannot be read again: access denied"},
      {FsCall::OpenListing, DosError::SharingViolation, RunError::PermissionDenied,
       "DIR01.LST: listing cannot be read again: in use by another process"},
      {FsCall::OpenListing, DosError::TooManyOpenFiles, RunError::PathFileAccessError,
       "DIR01.LST: listing cannot be read again: too many open files"},
      {FsCall::OpenListing, DosError::FileNotFound, RunError::PathFileAccessError,
       "DIR01.LST: listing changed during the run: it is gone"},
      {FsCall::Read, DosError::AccessDenied, RunError::PathFileAccessError,
       "DIR01.LST: listing cannot be read again: access denied"},
      {FsCall::Read, DosError::LockViolation, RunError::PermissionDenied,
       "DIR01.LST: listing cannot be read again: locked by another process"},
      {FsCall::Close, DosError::AccessDenied, RunError::PathFileAccessError,
       "DIR01.LST: listing read again cannot be closed: access denied"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.detail);
    fs.ClearFaults();
    Load();
    const std::uint32_t fired = fs.FaultsFired();
    fs.FailCall(f.call, fs.CallCount(f.call) + 1, f.refusal);
    const std::optional<RunStop> stop = StopOf("quoted name.arc");
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->error, f.error);
    EXPECT_EQ(stop->detail, f.detail);
    EXPECT_EQ(fs.FaultsFired(), fired + 1);
    EXPECT_TRUE(fs.OpenHandles().empty());
  }
}

}  // namespace
}  // namespace velto
