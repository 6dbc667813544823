#include "platform/memory/place_maker_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/memory/memory_platform.h"

namespace velto {
namespace {

// What a place saw, in one of its rounds, of the directory it entered.
struct Seen {
  std::string current;             // GetCurrentDirectory
  std::vector<std::string> names;  // ListDirectory
  std::string bytes;               // the file named relative to the current directory
  std::string refusal;             // a call that failed, when one did
};

// One round in a place: enter, list, then open the name in the directory as the path rule
// makes a full path of a relative name (the place's current directory in front).
Seen Round(FileSystem& files, const std::string& directory, const std::string& name) {
  Seen seen;
  if (!files.EnterDirectory(directory).ok()) seen.refusal = "enter";
  const DosResult<std::string> current = files.GetCurrentDirectory(0);
  seen.current = current.value;
  DirectoryListing listing;
  if (!files.ListDirectory(listing).ok()) seen.refusal = "list";
  for (std::size_t i = 0; i < listing.size(); ++i) seen.names.emplace_back(listing.Name(i));
  DosResult<OpenFile> file = files.OpenListing("C:\\" + current.value + "\\" + name);
  if (!file.ok()) {
    seen.refusal = "open";
    return seen;
  }
  char buffer[16];
  const DosResult<std::size_t> read = file.value->ReadAt(0, buffer);
  seen.bytes.assign(buffer, read.value);
  return seen;
}

constexpr CriticalFault kNotReady{CriticalError::NotReady, DeviceKind::Disk};

class MemoryPlacesTest : public ::testing::Test {
 protected:
  MemoryPlacesTest() {
    fs().AddFile("C:\\HOME\\SYSOP\\START.TXT", "start");
    fs().AddFile("C:\\GAMES\\DOOM.ZIP", "doom");
    fs().AddFile("C:\\GAMES\\ONE.TXT", "games");
    fs().AddFile("C:\\DOORS\\LORD.ZIP", "lord");
    fs().AddFile("C:\\DOORS\\ONE.TXT", "doors");
    fs().SetCurrentDirectoryForTest("C:\\HOME\\SYSOP");
  }
  MemoryFileSystem& fs() { return memory_.file_system; }
  PlaceMaker& places() { return *memory_.platform().places; }

  MemoryPlatform memory_;
};

// Two places on two threads at once, each in its own directory: every round sees its own
// directory's path, entries and files, never the other's.
TEST_F(MemoryPlacesTest, PlacesOnThreadsEachKeepTheirOwnDirectory) {
  struct Area {
    std::string directory;
    Seen expected;
  } areas[] = {
      {"C:\\GAMES", {"GAMES", {"DOOM.ZIP", "ONE.TXT"}, "games", ""}},
      {"C:\\DOORS", {"DOORS", {"LORD.ZIP", "ONE.TXT"}, "doors", ""}},
  };
  constexpr int kRounds = 200;
  std::vector<std::vector<Seen>> seen(std::size(areas));
  std::vector<std::thread> threads;
  for (std::size_t a = 0; a < std::size(areas); ++a) {
    threads.emplace_back([&, a] {
      const std::unique_ptr<PlacedSeams> place = places().MakePlace();
      for (int round = 0; round < kRounds; ++round) {
        seen[a].push_back(Round(place->file_system(), areas[a].directory, "ONE.TXT"));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t a = 0; a < std::size(areas); ++a) {
    SCOPED_TRACE(areas[a].directory);
    ASSERT_EQ(seen[a].size(), static_cast<std::size_t>(kRounds));
    for (const Seen& round : seen[a]) {
      EXPECT_EQ(round.refusal, "");
      EXPECT_EQ(round.current, areas[a].expected.current);
      EXPECT_EQ(round.names, areas[a].expected.names);
      EXPECT_EQ(round.bytes, areas[a].expected.bytes);
    }
  }
  EXPECT_EQ(fs().CurrentDirectory(), "HOME\\SYSOP") << "the platform's own place never moved";
  EXPECT_TRUE(fs().OpenHandles().empty());
}

// A place starts where the platform's place started, whatever the platform's place or another
// place has entered since.
TEST_F(MemoryPlacesTest, APlaceStartsAtTheStart) {
  const std::unique_ptr<PlacedSeams> first = places().MakePlace();
  ASSERT_TRUE(first->file_system().EnterDirectory("C:\\GAMES").ok());
  ASSERT_TRUE(fs().EnterDirectory("C:\\DOORS").ok());
  const std::unique_ptr<PlacedSeams> second = places().MakePlace();
  EXPECT_EQ(second->file_system().GetCurrentDirectory(0).value, "HOME\\SYSOP");
  DirectoryListing listing;
  ASSERT_TRUE(second->file_system().ListDirectory(listing).ok());
  ASSERT_EQ(listing.size(), 1u);
  EXPECT_EQ(listing.Name(0), "START.TXT");
  EXPECT_EQ(first->file_system().GetCurrentDirectory(0).value, "GAMES");
  EXPECT_EQ(fs().CurrentDirectory(), "DOORS");
}

// The places share the platform's faults and their countdowns: a fault planted on the platform
// fires in the place whose call is the nth, and every place's calls count.
TEST_F(MemoryPlacesTest, AFaultPlantedOnThePlatformFiresInAPlace) {
  fs().FailCall(FsCall::OpenListing, 2, DosError::AccessDenied);
  fs().FailCall(FsCall::ListDirectory, 1, kNotReady);
  const std::unique_ptr<PlacedSeams> one = places().MakePlace();
  const std::unique_ptr<PlacedSeams> two = places().MakePlace();
  EXPECT_TRUE(one->file_system().OpenListing("C:\\GAMES\\ONE.TXT").ok());
  EXPECT_EQ(two->file_system().OpenListing("C:\\GAMES\\ONE.TXT").error, DosError::AccessDenied);
  EXPECT_TRUE(fs().OpenListing("C:\\GAMES\\ONE.TXT").ok());
  DirectoryListing listing;
  EXPECT_EQ(two->file_system().ListDirectory(listing).error, DeviceFailure(kNotReady));
  EXPECT_EQ(fs().CallCount(FsCall::OpenListing), 3u);
  EXPECT_EQ(fs().FaultsFired(), 2u);
}

// A place's other seams are the platform's data: the lines file's places, the archives, and
// the disk that fills for every place at once.
TEST_F(MemoryPlacesTest, APlaceSharesTheLinesFilesArchivesAndDisk) {
  memory_.lines_file.places["/srv/lines/GAMES.LIN"] = PlainPlace{std::nullopt, FileIdentity{}};
  memory_.archives.archives["DOOM.ZIP"] = ArchiveDescription{};
  fs().SetDiskCapacity(3);
  const std::unique_ptr<PlacedSeams> place = places().MakePlace();
  EXPECT_TRUE(place->lines_file().Locate("/srv/lines/GAMES.LIN").value.folder.has_value());
  EXPECT_EQ(&place->archives(), &memory_.archives);
  DosResult<OpenFile> report =
      place->file_system().OpenReport("C:\\GAMES\\NEW.TXT", ReportOpen::Create);
  ASSERT_TRUE(report.ok());
  EXPECT_EQ(report.value->WriteAt(0, std::string_view("12345")).value, 3u);
  EXPECT_EQ(fs().Contents("C:\\GAMES\\NEW.TXT"), "123");
  EXPECT_EQ(memory_.places.PlacesMade(), 1);
}

}  // namespace
}  // namespace velto
