#include "reconcile/copy_search.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dosservice/run_stop.h"
#include "platform/memory/file_system_memory.h"

namespace velto {
namespace {

// The twin's current directory, C:\UPLOADS, as the files' road.
class TwinOpener : public CopyOpener {
 public:
  explicit TwinOpener(std::unique_ptr<MemoryFileSystem>& twin) : twin_(twin) {}
  DosResult<OpenFile> OpenCopy(std::string_view disk_name) override {
    return twin_->OpenEntry(disk_name);
  }

 private:
  std::unique_ptr<MemoryFileSystem>& twin_;
};

// Bytes of `size` made from `seed`, the same for the same seed.
std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 131 + seed * 7919 + i / 251) & 0xFF);
  }
  return bytes;
}

// The same bytes but the last.
std::string LastByteOther(std::string bytes) {
  bytes.back() = static_cast<char>(bytes.back() ^ 1);
  return bytes;
}

class CopySearchTest : public ::testing::Test {
 protected:
  CopySearchTest() { Reset(); }

  // A new twin with an empty C:\UPLOADS, current, and no candidates.
  void Reset() {
    twin = std::make_unique<MemoryFileSystem>();
    fs().AddDirectory("C:\\UPLOADS");
    fs().SetCurrentDirectoryForTest("C:\\UPLOADS");
    candidates.clear();
  }
  MemoryFileSystem& fs() { return *twin; }

  // Adds the files in walk order, each a candidate of its own bytes' size.
  void Add(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, bytes] : files) {
      fs().AddFile("C:\\UPLOADS\\" + name, bytes);
      candidates.push_back(
          MakeCopyCandidate(nullptr, name, name, bytes.size(), &opener, std::nullopt));
    }
  }

  // The groups by the files' names.
  std::vector<std::vector<std::string>> Named(const CopyGroups& found) const {
    std::vector<std::vector<std::string>> named;
    for (const auto& group : found.groups) {
      named.emplace_back();
      for (const std::size_t i : group) named.back().push_back(std::string(candidates[i].Shown()));
    }
    return named;
  }

  CopyGroups Find() {
    const CopyGroups found = FindCopies(candidates, [this] { ++polls; });
    EXPECT_TRUE(fs().OpenHandles().empty());
    return found;
  }

  std::unique_ptr<MemoryFileSystem> twin;
  TwinOpener opener{twin};
  std::vector<CopyCandidate> candidates;
  int polls = 0;
};

TEST_F(CopySearchTest, GroupsInTheOrderOfTheirFirstFileAndEachGroupInOrder) {
  const std::string x = Bytes(100, 1), y = Bytes(100, 2), z = Bytes(100, 3);
  Add({{"A", y}, {"B", x}, {"C", y}, {"D", z}, {"E", x}, {"F", y}, {"G", Bytes(7, 1)}});
  const CopyGroups found = Find();
  EXPECT_EQ(Named(found), (std::vector<std::vector<std::string>>{{"A", "C", "F"}, {"B", "E"}}));
  EXPECT_TRUE(found.left_out.empty());
  EXPECT_GT(polls, 0);
}

// Only sizes two or more files share are opened at all.
TEST_F(CopySearchTest, AFileOfASizeNoOtherHasIsNeverOpened) {
  Add({{"ONE", Bytes(10, 1)}, {"TWO", Bytes(20, 1)}, {"THREE", Bytes(30, 1)}});
  EXPECT_TRUE(Find().groups.empty());
  EXPECT_EQ(fs().CallCount(FsCall::OpenEntry), 0u);
  Add({{"FOUR", Bytes(40, 1)}, {"AGAIN", Bytes(40, 2)}});
  candidates.erase(candidates.begin(), candidates.begin() + 3);
  EXPECT_TRUE(Find().groups.empty());
  EXPECT_EQ(fs().CallCount(FsCall::OpenEntry), 2u);
}

// The first 4 KiB equal, the last byte not: never one group, however the heads and hashes
// fall; files beyond one buffer are compared to their last byte too.
TEST_F(CopySearchTest, EqualSizesWhoseLastByteDiffersAreNeverGrouped) {
  for (const std::size_t size : {std::size_t{4097}, std::size_t{5000}, kCopyChunkBytes * 2 + 3}) {
    SCOPED_TRACE(size);
    candidates.clear();
    const std::string bytes = Bytes(size, 9);
    Add({{"P", bytes}, {"Q", LastByteOther(bytes)}});
    EXPECT_TRUE(Find().groups.empty());
    // Three alike in their heads: the whole files are hashed before they are compared.
    Add({{"R", bytes}, {"S", LastByteOther(bytes)}});
    EXPECT_EQ(Named(Find()), (std::vector<std::vector<std::string>>{{"P", "R"}, {"Q", "S"}}));
  }
}

TEST_F(CopySearchTest, EmptyFilesAreNeverCopies) {
  Add({{"E1", ""}, {"E2", ""}, {"E3", ""}});
  EXPECT_TRUE(Find().groups.empty());
  EXPECT_EQ(fs().CallCount(FsCall::OpenEntry), 0u);
}

// One file met under two names is one file.
TEST_F(CopySearchTest, OneFileUnderTwoNamesIsNoCopy) {
  Add({{"A", Bytes(50, 1)}});
  fs().AddLink("C:\\UPLOADS\\MINE", 1000, "C:\\UPLOADS\\A");
  candidates.push_back(MakeCopyCandidate(nullptr, "MINE", "MINE", 50, &opener, std::nullopt));
  EXPECT_TRUE(Find().groups.empty());
}

// A file met again under another name is one file however it stands in its group: a link of
// the group's second file, and one directory's files noted twice (one directory of two areas).
TEST_F(CopySearchTest, OneFileUnderTwoNamesIsOneFileOfItsGroup) {
  Add({{"A", Bytes(50, 1)}, {"B", Bytes(50, 1)}});
  fs().AddLink("C:\\UPLOADS\\L", 1000, "C:\\UPLOADS\\B");
  candidates.push_back(MakeCopyCandidate(nullptr, "L", "L", 50, &opener, std::nullopt));
  EXPECT_EQ(Named(Find()), (std::vector<std::vector<std::string>>{{"A", "B"}}));

  for (const std::size_t size : {std::size_t{50}, std::size_t{9000}}) {
    SCOPED_TRACE(size);
    Reset();
    Add({{"A", Bytes(size, 1)}, {"B", Bytes(size, 1)}, {"C", Bytes(size, 2)}});
    const std::vector<CopyCandidate> once = candidates;
    candidates.insert(candidates.end(), once.begin(), once.end());
    const CopyGroups found = Find();
    ASSERT_EQ(found.groups.size(), 1u);
    EXPECT_EQ(found.groups[0], (std::vector<std::size_t>{0, 1}));
    EXPECT_TRUE(found.left_out.empty());
  }
}

// A file read whole at its head, for the whole hash of a size more than two files share, is
// left out when it changed during that read, though no group would have opened it again.
TEST_F(CopySearchTest, AFileChangedWhileReadWholeAtItsHeadIsLeftOut) {
  const std::string bytes = Bytes(9000, 3);
  Add({{"A", bytes}, {"B", bytes}, {"C", bytes}});
  FileStamp later;
  later.time = 1;
  fs().OnRead([&](std::uint32_t nth) {
    if (nth == 2) fs().AddFile("C:\\UPLOADS\\B", LastByteOther(bytes), later);
  });
  const CopyGroups found = Find();
  EXPECT_EQ(Named(found), (std::vector<std::vector<std::string>>{{"A", "C"}}));
  ASSERT_EQ(found.left_out.size(), 1u);
  EXPECT_EQ(found.left_out[0].why, "changed while it was read");
}

// No handle left to open a file: the run stops, no file left out.
TEST_F(CopySearchTest, NoHandleLeftStopsTheSearch) {
  Add({{"A", Bytes(50, 1)}, {"B", Bytes(50, 1)}});
  fs().FailCall(FsCall::OpenEntry, 2, DosError::TooManyOpenFiles);
  try {
    FindCopies(candidates, [] {});
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.error, RunError::PathFileAccessError);
    EXPECT_EQ(stop.detail, "B: too many open files");
  }
  EXPECT_TRUE(fs().OpenHandles().empty());
}

// A stranger's link is never followed: the file is left out with the refusal.
TEST_F(CopySearchTest, AStrangersLinkIsNotFollowed) {
  Add({{"A", Bytes(50, 1)}, {"B", Bytes(50, 1)}});
  fs().AddLink("C:\\UPLOADS\\THEIRS", 2000, "C:\\UPLOADS\\A");
  candidates.push_back(MakeCopyCandidate(nullptr, "THEIRS", "THEIRS", 50, &opener, std::nullopt));
  const CopyGroups found = Find();
  EXPECT_EQ(Named(found), (std::vector<std::vector<std::string>>{{"A", "B"}}));
  ASSERT_EQ(found.left_out.size(), 1u);
  EXPECT_EQ(found.left_out[0].file, 2u);
  EXPECT_NE(found.left_out[0].why.find("a link owned by user 2000"), std::string::npos);
}

// A file removed or changed while it is read is left out; the others keep their group.
TEST_F(CopySearchTest, AFileThatChangesOrVanishesWhileReadIsLeftOut) {
  const std::string bytes = Bytes(kCopyChunkBytes + 10, 4);
  struct Case {
    const char* what;
    std::uint32_t read;  // the read during which it happens
    bool removed;
  };
  for (const Case& c :
       {Case{"removed at its head", 2, true}, Case{"removed while hashed whole", 7, true},
        Case{"grown while hashed whole", 7, false}}) {
    SCOPED_TRACE(c.what);
    Reset();
    Add({{"A", bytes}, {"B", bytes}, {"C", bytes}});
    fs().OnRead([&](std::uint32_t nth) {
      if (nth != c.read) return;
      if (c.removed) {
        fs().RemoveFile("C:\\UPLOADS\\B");
      } else {
        fs().AddFile("C:\\UPLOADS\\B", bytes + "more");
      }
    });
    const CopyGroups found = Find();
    EXPECT_EQ(Named(found), (std::vector<std::vector<std::string>>{{"A", "C"}}));
    ASSERT_EQ(found.left_out.size(), 1u);
    EXPECT_EQ(candidates[found.left_out[0].file].Shown(), "B");
    EXPECT_EQ(found.left_out[0].why,
              c.removed ? "gone while it was read" : "changed while it was read");
  }
}

// A file of another size than the walk read is no longer the file walked.
TEST_F(CopySearchTest, AFileChangedSinceTheWalkIsLeftOut) {
  Add({{"A", Bytes(60, 1)}, {"B", Bytes(60, 1)}, {"C", Bytes(60, 1)}});
  fs().AddFile("C:\\UPLOADS\\C", Bytes(61, 1));
  const CopyGroups found = Find();
  EXPECT_EQ(Named(found), (std::vector<std::vector<std::string>>{{"A", "B"}}));
  ASSERT_EQ(found.left_out.size(), 1u);
  EXPECT_EQ(found.left_out[0].why, "changed while it was read");
}

// A refusal at any call of the search leaves one file out and the search goes on; a device
// failure stops the run. Every file is closed either way.
TEST_F(CopySearchTest, AFaultAtEveryCallOfTheSearch) {
  const std::string bytes = Bytes(5000, 2);
  for (const FsCall kind : {FsCall::OpenEntry, FsCall::Identify, FsCall::Read, FsCall::Close}) {
    for (std::uint32_t nth = 1;; ++nth) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " call " << nth);
      Reset();
      Add({{"A", bytes}, {"B", bytes}, {"C", bytes}, {"D", LastByteOther(bytes)}});
      fs().FailCall(kind, nth, DosError::AccessDenied);
      const CopyGroups found = Find();
      if (fs().FaultsFired() == 0) {
        EXPECT_EQ(Named(found), (std::vector<std::vector<std::string>>{{"A", "B", "C"}}));
        break;
      }
      EXPECT_LE(found.left_out.size(), 1u);
      for (const auto& group : found.groups) EXPECT_GE(group.size(), 2u);
      if (kind != FsCall::Close) {
        EXPECT_EQ(found.left_out.size(), 1u);
      }

      Reset();
      Add({{"A", bytes}, {"B", bytes}, {"C", bytes}, {"D", LastByteOther(bytes)}});
      fs().FailCall(kind, nth, CriticalFault{CriticalError::NotReady, DeviceKind::Disk});
      EXPECT_THROW(FindCopies(candidates, [] {}), RunStop);
      EXPECT_TRUE(fs().OpenHandles().empty());
    }
  }
}

// The run's own report, met by the walk in the checked directory, is passed over without a
// word: it grows while the search reads.
TEST_F(CopySearchTest, TheRunsOwnFilesArePassedOver) {
  Add({{"A", Bytes(30, 1)}, {"NEW.TXT", Bytes(30, 1)}, {"B", Bytes(30, 1)}});
  const DosResult<FileIdentity> report = fs().IdentifyPath("C:\\UPLOADS\\NEW.TXT");
  ASSERT_TRUE(report.ok());
  const CopyGroups found = FindCopies(candidates, [] {}, {report.value});
  EXPECT_EQ(Named(found), (std::vector<std::vector<std::string>>{{"A", "B"}}));
  EXPECT_TRUE(found.left_out.empty());
}

// Several directories' heads read at once on lanes find the groups the search finds alone; a
// device failure on a lane, or a stop of the run's check meanwhile, ends them all, every file
// closed.
TEST_F(CopySearchTest, LanesFindTheSameGroupsAndStopTogether) {
  std::vector<std::unique_ptr<TwinOpener>> directories;
  for (int d = 0; d < 4; ++d) directories.push_back(std::make_unique<TwinOpener>(twin));
  const auto board = [&] {
    Reset();
    for (int n = 0; n < 40; ++n) {
      const std::string name = "F" + std::to_string(n);
      const std::string bytes =
          Bytes(100 + 10 * static_cast<std::size_t>(n % 5), static_cast<unsigned>(n % 15));
      fs().AddFile("C:\\UPLOADS\\" + name, bytes);
      candidates.push_back(MakeCopyCandidate(nullptr, name, name, bytes.size(),
                                             directories[static_cast<std::size_t>(n % 4)].get(),
                                             std::nullopt));
    }
  };
  board();
  const CopyGroups alone = FindCopies(candidates, [] {});
  ASSERT_FALSE(alone.groups.empty());
  board();
  EXPECT_EQ(FindCopies(
                candidates, [] {}, {}, 4)
                .groups,
            alone.groups);
  EXPECT_TRUE(fs().OpenHandles().empty());

  board();
  fs().FailCall(FsCall::Read, 7, CriticalFault{CriticalError::NotReady, DeviceKind::Disk});
  EXPECT_THROW(FindCopies(
                   candidates, [] {}, {}, 4),
               RunStop);
  EXPECT_TRUE(fs().OpenHandles().empty());

  board();
  // The first check, made as the lanes begin, stops the run.
  const auto stop = [] {
    throw RunStop{StopKind::Break, RunError::IllegalFunctionCall, 0, {}, {}};
  };
  EXPECT_THROW(FindCopies(candidates, stop, {}, 4), RunStop);
  EXPECT_TRUE(fs().OpenHandles().empty());
}

}  // namespace
}  // namespace velto
