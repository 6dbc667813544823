#pragma once
// For the tests of each system's places: a tree of two areas, rounds in places on threads at
// once, each seam asked about a relative name in the directory entered, and what each saw.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/place_maker.h"

namespace velto {

// What a place saw, in one of its rounds, of the directory it entered.
struct Seen {
  std::string current;             // GetCurrentDirectory, as DOS gives it
  std::vector<std::string> names;  // ListDirectory, sorted
  std::string bytes;               // ONE.TXT, opened by its full path made there
  bool located = false;            // the lines file found ONE.TXT by its relative name
  std::string trouble;             // the archive reader's word on ONE.TXT
  std::string refusal;             // the call that failed, when one did
};

// A file's first bytes (up to 64); empty when it cannot be read.
inline std::string FirstBytes(FileSystem& files, const std::string& path) {
  DosResult<OpenFile> file = files.OpenListing(path);
  if (!file.ok()) return {};
  char buffer[64];
  const DosResult<std::size_t> read = file.value->ReadAt(0, buffer);
  return std::string(buffer, read.value);
}

// The full path the path rule makes of `relative` in the file system's current drive and
// directory (its place's own): the file system takes full paths only.
inline std::string InPlace(FileSystem& files, const std::string& relative) {
  const std::string here = files.GetCurrentDirectory(0).value;
  const std::string drive{static_cast<char>('A' + files.GetCurrentDrive()), ':', '\\'};
  return drive + here + (here.empty() ? "" : "\\") + relative;
}

// One round in a place: into `root` (a full DOS path), then into `directory` by the full path
// made of its relative name there, and every seam asked about ONE.TXT there (the lines file and
// the archive reader by the relative name, as they take it).
inline Seen Round(PlacedSeams& place, const std::string& root, const std::string& directory) {
  Seen seen;
  FileSystem& files = place.file_system();
  if (!files.EnterDirectory(root).ok()) seen.refusal = "enter root";
  if (!files.EnterDirectory(InPlace(files, directory)).ok()) seen.refusal = "enter " + directory;
  seen.current = files.GetCurrentDirectory(0).value;
  DirectoryListing listing;
  if (!files.ListDirectory(listing).ok()) seen.refusal = "list";
  for (std::size_t i = 0; i < listing.size(); ++i) seen.names.emplace_back(listing.Name(i));
  std::sort(seen.names.begin(), seen.names.end());
  seen.bytes = FirstBytes(files, InPlace(files, "ONE.TXT"));
  const DosResult<PlainPlace> located = place.lines_file().Locate("ONE.TXT");
  seen.located = located.ok() && located.value.file.has_value();
  const DosResult<ArchiveDescription> described =
      place.archives().Describe("ONE.TXT", [] { return true; });
  seen.trouble = described.value.trouble;
  return seen;
}

// An area of the test tree: a directory, its files sorted, the bytes of its ONE.TXT.
struct PlaceArea {
  std::string directory;
  std::vector<std::string> names;
  std::string bytes;
};

inline const std::vector<PlaceArea>& PlaceAreas() {
  static const std::vector<PlaceArea> areas = {
      {"GAMES", {"DOOM.ZIP", "ONE.TXT"}, "games"},
      {"DOORS", {"LORD.ZIP", "ONE.TXT"}, "doors"},
  };
  return areas;
}

// Fills a system's test tree: START.TXT at its root, and each area.
template <class Tree>
void PlantAreas(const Tree& tree) {
  tree.File("START.TXT", "start");
  for (const PlaceArea& area : PlaceAreas()) {
    tree.Directory(area.directory);
    tree.File(area.directory + "/ONE.TXT", area.bytes);
    tree.File(area.directory + "/" + area.names.front(), area.directory);
  }
}

// Each area's rounds on a thread of its own, in a place of its own, all at once; `root` is the
// tree's root as a full DOS path.
inline std::vector<std::vector<Seen>> RoundsOnThreads(PlaceMaker& maker, const std::string& root,
                                                      int rounds) {
  std::vector<std::vector<Seen>> seen(PlaceAreas().size());
  std::vector<std::thread> threads;
  for (std::size_t a = 0; a < seen.size(); ++a) {
    threads.emplace_back([&, a] {
      const std::unique_ptr<PlacedSeams> place = maker.MakePlace();
      for (int round = 0; round < rounds; ++round) {
        seen[a].push_back(Round(*place, root, PlaceAreas()[a].directory));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return seen;
}

// Every round saw its own area's directory, entries and files, never another's; `root_as_dos`
// is the tree's root as GetCurrentDirectory gives it.
inline void ExpectEachSawItsOwn(const std::vector<std::vector<Seen>>& seen,
                                const std::string& root_as_dos) {
  for (std::size_t a = 0; a < seen.size(); ++a) {
    const PlaceArea& area = PlaceAreas()[a];
    SCOPED_TRACE(area.directory);
    for (const Seen& round : seen[a]) {
      EXPECT_EQ(round.refusal, "");
      EXPECT_EQ(round.current, root_as_dos + "\\" + area.directory);
      EXPECT_EQ(round.names, area.names);
      EXPECT_EQ(round.bytes, area.bytes);
      EXPECT_TRUE(round.located);
      EXPECT_EQ(round.trouble, "");  // opened, and no archive
    }
  }
}

}  // namespace velto
