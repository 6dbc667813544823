#include "reconcile/copy_search.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <utility>

#include "dosservice/run_error.h"
#include "dosservice/run_stop.h"
#include "platform/failure_text.h"
#include "reconcile/content_hash.h"
#include "reconcile/copy_lanes.h"

namespace velto {
namespace {

// The head hashed first: most files of one size differ in their first bytes.
constexpr std::size_t kHeadBytes = 4096;
// A lane's buffer, and the most lanes: the heads of several directories' files read at once
// take at most 256 KiB besides the search's own buffers.
constexpr std::size_t kLaneBytes = 32 * 1024;
constexpr std::size_t kMostLanes = 8;

constexpr std::string_view kChanged = "changed while it was read";
constexpr std::string_view kGone = "gone while it was read";

// A file as its first open saw it: which file, its size and its last change.
struct Seen {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  bool SameFile(const Seen& other) const { return device == other.device && inode == other.inode; }
};

Seen SeenOf(const FileIdentity& identity) {
  return {identity.device, identity.inode, identity.size, identity.modified};
}

// The same file as seen before, not changed since, with a name left.
bool Unchanged(const Seen& seen, const FileIdentity& now) {
  return seen.SameFile(SeenOf(now)) && seen.size == now.size && seen.modified == now.modified &&
         now.links != 0;
}

// What a refusal leaves a file out for.
std::string RefusalWhy(DosError error, const std::string& reason) {
  if (error == DosError::FileNotFound || error == DosError::PathNotFound) return std::string(kGone);
  return reason.empty() ? std::string(CauseText(error)) : reason;
}

// No handle left to open a file (a low ulimit -n): the run cannot search, and stops as the walk
// would, rather than leave every file out.
[[noreturn]] void StopForHandles(const CopyCandidate& file, const std::string& reason) {
  const std::string name =
      file.tag ? FailureText(*file.tag, file.Shown()) : std::string(file.Shown());
  RaiseRunError(RunError::PathFileAccessError,
                FailureText(name, reason.empty() ? CauseText(DosError::TooManyOpenFiles)
                                                 : std::string_view(reason)));
}

// How two files compared: equal bytes, different ones, one name of one file, or which of the
// two was left out meanwhile.
enum class Compared : std::uint8_t { Equal, Different, SameFile, FirstOut, SecondOut };

// Calls `each` on every run of two or more equal keys, with the runs' places in order.
template <class Key, class Each>
void ForEachRun(std::vector<std::pair<Key, std::size_t>> keyed, Each each) {
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t begin = 0; begin < keyed.size();) {
    std::size_t end = begin + 1;
    while (end < keyed.size() && keyed[end].first == keyed[begin].first) ++end;
    if (end - begin >= 2) {
      std::vector<std::size_t> run;
      for (std::size_t k = begin; k < end; ++k) run.push_back(keyed[k].second);
      each(std::move(run));
    }
    begin = end;
  }
}

// The search works on slots: the files of a size another file shares, in the files' order,
// so that its state costs nothing for the others.
class CopySearch {
 public:
  CopySearch(const std::vector<CopyCandidate>& files, const std::function<void()>& poll,
             const std::vector<FileIdentity>& own, std::size_t lanes)
      : files_(files),
        own_(own),
        lanes_(std::clamp<std::size_t>(lanes, 1, kMostLanes)),
        run_check_(poll),
        first_(kCopyChunkBytes),
        second_(kCopyChunkBytes) {}

  CopyGroups Run();

 private:
  // What the search keeps of one slot.
  struct Slot {
    std::size_t file = 0;
    std::optional<Seen> seen;  // as its first open saw it
    std::optional<std::uint64_t> head;
    // The whole file's hash, made by the head's read when the file fits one buffer and more
    // than two files share its size.
    std::optional<WholeHash> whole;
    bool many = false;  // more than two files of its size
    bool out = false;   // left out (or the run's own)
  };

  const CopyCandidate& File(std::size_t s) const { return files_[slots_[s].file]; }
  // The files of one size: by their heads, then (more than two alike) their whole bytes, then
  // compared.
  void SearchSize(const std::vector<std::size_t>& same_size);
  // Splits the files among `members` by equal bytes into groups, each file once.
  void CompareAll(std::vector<std::size_t> members);
  Compared Compare(std::size_t a, std::size_t b);
  // The heads of every slot hashed, each directory's files on one lane when there are several.
  void HashHeads();
  std::optional<std::uint64_t> HeadHash(std::size_t s, std::span<char> buffer,
                                        const LaneCheck& check);
  std::optional<WholeHash> WholeHashOf(std::size_t s);
  // Opens slot s and checks it is the file seen before (at its first open: the walk's, of the
  // walk's size); false when it was left out.
  bool Open(std::size_t s, OpenFile& file, const LaneCheck& check);
  bool IsOwn(const FileIdentity& identity) const;
  // After a read: still the file seen, with a name left; false when it was left out. Closed.
  bool CloseUnchanged(std::size_t s, OpenFile& file);
  // Reads buffer.size() bytes from `offset`; false when the file ended early or failed (left
  // out then).
  bool ReadWhole(std::size_t s, OpenFile& file, std::uint64_t offset, std::span<char> buffer,
                 const LaneCheck& check);
  void LeaveOut(std::size_t s, std::string why);

  const std::vector<CopyCandidate>& files_;
  const std::vector<FileIdentity>& own_;
  const std::size_t lanes_;
  const LaneCheck& run_check_;  // the run's own, made on the search's thread
  std::mutex left_mutex_;       // the lanes leave files out at once
  std::vector<Slot> slots_;
  std::vector<char> first_;
  std::vector<char> second_;
  ContentHash hash_;
  CopyGroups result_;
};

CopyGroups CopySearch::Run() {
  std::vector<std::pair<std::uint64_t, std::size_t>> sized;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].size > 0) sized.emplace_back(files_[i].size, i);
  }
  std::vector<std::uint8_t> shared(files_.size(), 0);  // 1: two of its size, 2: more
  ForEachRun(std::move(sized), [&](const std::vector<std::size_t>& run) {
    for (const std::size_t i : run) shared[i] = run.size() > 2 ? 2 : 1;
  });
  std::vector<std::pair<std::uint64_t, std::size_t>> by_size;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (shared[i] == 0) continue;
    by_size.emplace_back(files_[i].size, slots_.size());
    slots_.push_back({i, {}, {}, {}, shared[i] == 2, false});
  }
  shared = {};
  HashHeads();
  ForEachRun(std::move(by_size), [this](const std::vector<std::size_t>& run) { SearchSize(run); });
  std::sort(result_.groups.begin(), result_.groups.end());
  std::sort(result_.left_out.begin(), result_.left_out.end(),
            [](const LeftOutCopy& a, const LeftOutCopy& b) { return a.file < b.file; });
  return std::move(result_);
}

void CopySearch::SearchSize(const std::vector<std::size_t>& same_size) {
  std::vector<std::pair<std::uint64_t, std::size_t>> heads;
  for (const std::size_t s : same_size) {
    if (slots_[s].head) heads.emplace_back(*slots_[s].head, s);
  }
  const bool head_is_whole = File(same_size.front()).size <= kHeadBytes;
  ForEachRun(std::move(heads), [&](std::vector<std::size_t> alike) {
    // Two files are compared at once: hashing both first would read each twice.
    if (head_is_whole || alike.size() == 2) return CompareAll(std::move(alike));
    std::vector<std::pair<WholeHash, std::size_t>> wholes;
    for (const std::size_t s : alike) {
      if (const std::optional<WholeHash> whole = WholeHashOf(s)) wholes.emplace_back(*whole, s);
    }
    ForEachRun(std::move(wholes), [this](std::vector<std::size_t> run) { CompareAll(run); });
  });
}

// Each round takes the first file left and gathers those equal to it, each file once (a file
// of the group met again under another name is dropped); the others go to the next round. A
// first file left out meanwhile starts the round again without it.
void CopySearch::CompareAll(std::vector<std::size_t> members) {
  while (members.size() >= 2) {
    const std::size_t first = members.front();
    std::vector<std::size_t> group{first};
    std::vector<std::size_t> others;
    std::size_t k = 1;
    for (; k < members.size(); ++k) {
      const std::size_t member = members[k];
      const Compared compared = Compare(first, member);
      if (compared == Compared::FirstOut) break;
      const bool again = std::any_of(group.begin(), group.end(), [&](std::size_t in) {
        return slots_[in].seen && slots_[member].seen &&
               slots_[in].seen->SameFile(*slots_[member].seen);
      });
      if (compared == Compared::Equal && !again) group.push_back(member);
      if (compared == Compared::Different) others.push_back(member);
    }
    if (k < members.size()) {
      // The first file left out: all the others are compared again.
      group.erase(group.begin());
      group.insert(group.end(), members.begin() + static_cast<std::ptrdiff_t>(k), members.end());
      group.insert(group.end(), others.begin(), others.end());
      std::sort(group.begin(), group.end());
      members = std::move(group);
      continue;
    }
    if (group.size() >= 2) {
      for (std::size_t& s : group) s = slots_[s].file;
      result_.groups.push_back(std::move(group));
    }
    members = std::move(others);
  }
}

Compared CopySearch::Compare(std::size_t a, std::size_t b) {
  OpenFile first;
  OpenFile second;
  if (!Open(a, first, run_check_)) return Compared::FirstOut;
  if (!Open(b, second, run_check_)) return Compared::SecondOut;
  if (slots_[a].seen->SameFile(*slots_[b].seen)) return Compared::SameFile;
  const std::uint64_t size = File(a).size;
  for (std::uint64_t offset = 0; offset < size;) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunkBytes, size - offset));
    if (!ReadWhole(a, first, offset, {first_.data(), n}, run_check_)) return Compared::FirstOut;
    if (!ReadWhole(b, second, offset, {second_.data(), n}, run_check_)) {
      return Compared::SecondOut;
    }
    if (std::memcmp(first_.data(), second_.data(), n) != 0) return Compared::Different;
    offset += n;
  }
  if (!CloseUnchanged(a, first)) return Compared::FirstOut;
  if (!CloseUnchanged(b, second)) return Compared::SecondOut;
  return Compared::Equal;
}

// One lane per directory at a time: a directory's files are opened in its one place.
void CopySearch::HashHeads() {
  if (lanes_ == 1) {
    for (std::size_t s = 0; s < slots_.size(); ++s)
      slots_[s].head = HeadHash(s, first_, run_check_);
    return;
  }
  std::map<const CopyOpener*, std::vector<std::size_t>> by_directory;
  for (std::size_t s = 0; s < slots_.size(); ++s) by_directory[File(s).opener].push_back(s);
  std::vector<std::vector<std::size_t>> work;
  for (auto& [opener, slots] : by_directory) work.push_back(std::move(slots));
  RunInLanes(
      lanes_, work.size(), kLaneBytes,
      [&](std::size_t piece, const LaneCheck& check, std::span<char> buffer) {
        for (const std::size_t s : work[piece]) slots_[s].head = HeadHash(s, buffer, check);
      },
      run_check_);
}

std::optional<std::uint64_t> CopySearch::HeadHash(std::size_t s, std::span<char> buffer,
                                                  const LaneCheck& check) {
  OpenFile file;
  if (!Open(s, file, check)) return std::nullopt;
  // A file that fits one buffer, of a size more than two files share, is read whole at once:
  // its whole hash may be needed, and then costs no second open.
  const std::uint64_t size = File(s).size;
  const bool whole = size <= kHeadBytes || (slots_[s].many && size <= buffer.size());
  const auto read = static_cast<std::size_t>(whole ? size : kHeadBytes);
  if (!ReadWhole(s, file, 0, buffer.first(read), check)) return std::nullopt;
  if (read > kHeadBytes) {
    // The whole hash is kept: the file must not have changed while it was read.
    if (!CloseUnchanged(s, file)) return std::nullopt;
    slots_[s].whole = ContentHash::WholeOf(buffer.first(read));
  } else {
    // No look after the head alone: a file of a group is opened again, and judged then, for
    // its whole bytes; a change now only keeps it out of the groups.
    Checked(file.Close());
  }
  return ContentHash::Of(buffer.first(std::min(read, kHeadBytes)));
}

std::optional<WholeHash> CopySearch::WholeHashOf(std::size_t s) {
  if (slots_[s].whole) return slots_[s].whole;
  OpenFile file;
  if (!Open(s, file, run_check_)) return std::nullopt;
  hash_.Reset();
  const std::uint64_t size = File(s).size;
  for (std::uint64_t offset = 0; offset < size;) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunkBytes, size - offset));
    if (!ReadWhole(s, file, offset, {first_.data(), n}, run_check_)) return std::nullopt;
    hash_.Add({first_.data(), n});
    offset += n;
  }
  if (!CloseUnchanged(s, file)) return std::nullopt;
  return hash_.Value();
}

bool CopySearch::IsOwn(const FileIdentity& identity) const {
  return std::any_of(own_.begin(), own_.end(),
                     [&identity](const FileIdentity& own) { return own.SameFile(identity); });
}

bool CopySearch::Open(std::size_t s, OpenFile& file, const LaneCheck& check) {
  Slot& slot = slots_[s];
  if (slot.out) return false;
  check();
  const CopyCandidate& candidate = File(s);
  DosResult<OpenFile> opened = Checked(candidate.opener->OpenCopy(candidate.DiskName()));
  if (opened.error == DosError::TooManyOpenFiles) StopForHandles(candidate, opened.reason);
  if (!opened.ok()) {
    LeaveOut(s, RefusalWhy(opened.error, opened.reason));
    return false;
  }
  const DosResult<FileIdentity> now = Checked(opened.value->Identify());
  if (!now.ok()) {
    LeaveOut(s, RefusalWhy(now.error, now.reason));
    return false;
  }
  if (now.value.links == 0) {
    LeaveOut(s, std::string(kGone));
    return false;
  }
  if (!slot.seen) {
    // The run's own file is no candidate: out, with no word.
    if (IsOwn(now.value)) {
      slot.out = true;
      return false;
    }
    const bool walked_one = !candidate.walked || (candidate.walked_device == now.value.device &&
                                                  candidate.walked_inode == now.value.inode);
    if (!walked_one || now.value.size != candidate.size) {
      LeaveOut(s, std::string(kChanged));
      return false;
    }
    slot.seen = SeenOf(now.value);
  } else if (!Unchanged(*slot.seen, now.value)) {
    LeaveOut(s, std::string(kChanged));
    return false;
  }
  file = std::move(opened.value);
  return true;
}

bool CopySearch::CloseUnchanged(std::size_t s, OpenFile& file) {
  const DosResult<FileIdentity> now = Checked(file->Identify());
  // Read only: a close that fails loses nothing.
  Checked(file.Close());
  if (!now.ok()) {
    LeaveOut(s, RefusalWhy(now.error, now.reason));
    return false;
  }
  if (!Unchanged(*slots_[s].seen, now.value)) {
    LeaveOut(s, std::string(now.value.links == 0 ? kGone : kChanged));
    return false;
  }
  return true;
}

bool CopySearch::ReadWhole(std::size_t s, OpenFile& file, std::uint64_t offset,
                           std::span<char> buffer, const LaneCheck& check) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    check();
    const DosResult<std::size_t> read = Checked(file->ReadAt(offset + done, buffer.subspan(done)));
    if (!read.ok()) {
      LeaveOut(s, RefusalWhy(read.error, read.reason));
      return false;
    }
    if (read.value == 0) {
      LeaveOut(s, std::string(kChanged));
      return false;
    }
    done += read.value;
  }
  return true;
}

void CopySearch::LeaveOut(std::size_t s, std::string why) {
  Slot& slot = slots_[s];
  if (slot.out) return;
  slot.out = true;
  const std::lock_guard hold(left_mutex_);
  result_.left_out.push_back({slot.file, std::move(why)});
}

}  // namespace

CopyCandidate MakeCopyCandidate(const std::string* tag, std::string_view shown,
                                std::string_view disk_name, std::uint64_t size, CopyOpener* opener,
                                const std::optional<FileIdentity>& walked) {
  CopyCandidate candidate;
  candidate.tag = tag;
  candidate.names = shown;
  if (disk_name != shown) candidate.names += disk_name;
  candidate.shown_size = static_cast<std::uint32_t>(shown.size());
  candidate.size = size;
  candidate.opener = opener;
  if (walked) {
    candidate.walked = true;
    candidate.walked_device = walked->device;
    candidate.walked_inode = walked->inode;
  }
  return candidate;
}

CopyGroups FindCopies(const std::vector<CopyCandidate>& files, const std::function<void()>& poll,
                      const std::vector<FileIdentity>& own, std::size_t lanes) {
  return CopySearch(files, poll, own, lanes).Run();
}

}  // namespace velto
