#include "reconcile/copy_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <utility>

#include "dosservice/run_error.h"
#include "dosservice/run_stop.h"
#include "platform/failure_text.h"
#include "reconcile/content_hash.h"

namespace velto {
namespace {

// The head hashed first: most files of one size differ in their first bytes.
constexpr std::size_t kHeadBytes = 4096;
// A lane's buffer, and the most lanes: the heads of several directories' files read at once
// take at most 256 KiB besides the search's own buffers.
constexpr std::size_t kLaneBytes = 32 * 1024;
constexpr std::size_t kMostLanes = 8;
// How often the run's check is made while the lanes read.
constexpr std::chrono::milliseconds kLanePoll{20};

// Whether this thread is a lane of the head's reading, which makes no check of its own.
thread_local bool in_lane = false;
// Ends a lane when the search stops.
struct LaneStopped {};

constexpr std::string_view kChanged = "changed while it was read";
constexpr std::string_view kGone = "gone while it was read";

// The same file as seen before, not changed since: identity, size and last change.
bool Unchanged(const FileIdentity& seen, const FileIdentity& now) {
  return seen.SameFile(now) && seen.size == now.size && seen.modified == now.modified &&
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
  const std::string name = file.tag ? FailureText(*file.tag, file.shown) : file.shown;
  RaiseRunError(RunError::PathFileAccessError,
                FailureText(name, reason.empty() ? CauseText(DosError::TooManyOpenFiles)
                                                 : std::string_view(reason)));
}

// How two files compared: equal bytes, different ones, one name of one file, or which of the
// two was left out meanwhile.
enum class Compared : std::uint8_t { Equal, Different, SameFile, FirstOut, SecondOut };

class CopySearch {
 public:
  CopySearch(const std::vector<CopyCandidate>& files, const std::function<void()>& poll,
             const std::vector<FileIdentity>& own, std::size_t lanes)
      : files_(files),
        poll_(poll),
        own_(own),
        lanes_(std::clamp<std::size_t>(lanes, 1, kMostLanes)),
        seen_(files.size()),
        whole_(files.size()),
        head_(files.size()),
        out_(files.size(), 0),
        first_(kCopyChunkBytes),
        second_(kCopyChunkBytes) {}

  CopyGroups Run();

 private:
  // The files of one size: by their heads, then (more than two alike) their whole bytes, then
  // compared.
  void SearchSize(const std::vector<std::size_t>& same_size);
  // Splits the files among `members` by equal bytes into groups.
  void CompareAll(std::vector<std::size_t> members);
  Compared Compare(std::size_t a, std::size_t b);
  // The heads of `wanted` hashed (head_), each directory's files on one lane when there are
  // several; the run's check made meanwhile, on this thread.
  void HashHeads(const std::vector<std::size_t>& wanted);
  void HashHeadsInLanes(std::vector<std::vector<std::size_t>> work);
  std::optional<std::uint64_t> HeadHash(std::size_t i, std::span<char> buffer);
  // The run's check on the search's thread; on a lane, the end of the lane when the search
  // stops.
  void Poll();
  std::optional<std::uint64_t> WholeHash(std::size_t i);
  // Opens file i and checks it is the file seen before (at its first open: the walk's, of the
  // walk's size); false when it was left out.
  bool Open(std::size_t i, OpenFile& file);
  // After a read: still the file seen, with a name left; false when it was left out. Closed.
  bool CloseUnchanged(std::size_t i, OpenFile& file);
  // Reads buffer.size() bytes from `offset`; false when the file ended early or failed (left
  // out then).
  bool ReadWhole(std::size_t i, OpenFile& file, std::uint64_t offset, std::span<char> buffer);
  void LeaveOut(std::size_t i, std::string why);

  const std::vector<CopyCandidate>& files_;
  const std::function<void()>& poll_;
  const std::vector<FileIdentity>& own_;
  const std::size_t lanes_;
  std::atomic<bool> stopping_{false};
  std::mutex left_mutex_;                          // the lanes leave files out at once
  std::vector<std::optional<FileIdentity>> seen_;  // each file as its first open saw it
  // The whole file's hash, made by the head's read when the file fits one buffer.
  std::vector<std::optional<std::uint64_t>> whole_;
  std::vector<std::optional<std::uint64_t>> head_;
  std::vector<std::uint8_t> out_;  // bytes, not bits: lanes mark their own files
  std::vector<char> first_;
  std::vector<char> second_;
  ContentHash hash_;
  CopyGroups result_;
};

// Calls `each` on every run of two or more equal keys, with the runs' places in order.
template <class Each>
void ForEachRun(std::vector<std::pair<std::uint64_t, std::size_t>> keyed, Each each) {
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

CopyGroups CopySearch::Run() {
  std::vector<std::pair<std::uint64_t, std::size_t>> sized;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].size > 0) sized.emplace_back(files_[i].size, i);
  }
  std::vector<std::vector<std::size_t>> runs;
  std::vector<std::size_t> wanted;
  ForEachRun(std::move(sized), [&](std::vector<std::size_t> run) {
    wanted.insert(wanted.end(), run.begin(), run.end());
    runs.push_back(std::move(run));
  });
  HashHeads(wanted);
  for (const std::vector<std::size_t>& run : runs) SearchSize(run);
  std::sort(result_.groups.begin(), result_.groups.end());
  std::sort(result_.left_out.begin(), result_.left_out.end(),
            [](const LeftOutCopy& a, const LeftOutCopy& b) { return a.file < b.file; });
  return std::move(result_);
}

void CopySearch::SearchSize(const std::vector<std::size_t>& same_size) {
  std::vector<std::pair<std::uint64_t, std::size_t>> heads;
  for (const std::size_t i : same_size) {
    if (head_[i]) heads.emplace_back(*head_[i], i);
  }
  const bool head_is_whole = files_[same_size.front()].size <= kHeadBytes;
  ForEachRun(std::move(heads), [&](std::vector<std::size_t> alike) {
    // Two files are compared at once: hashing both first would read each twice.
    if (head_is_whole || alike.size() == 2) return CompareAll(std::move(alike));
    std::vector<std::pair<std::uint64_t, std::size_t>> wholes;
    for (const std::size_t i : alike) {
      if (const std::optional<std::uint64_t> whole = WholeHash(i)) wholes.emplace_back(*whole, i);
    }
    ForEachRun(std::move(wholes), [this](std::vector<std::size_t> run) { CompareAll(run); });
  });
}

// Each round takes the first file left and gathers those equal to it; the others go to the
// next round. A first file left out meanwhile starts the round again without it.
void CopySearch::CompareAll(std::vector<std::size_t> members) {
  while (members.size() >= 2) {
    const std::size_t first = members.front();
    std::vector<std::size_t> group{first};
    std::vector<std::size_t> others;
    std::size_t k = 1;
    for (; k < members.size(); ++k) {
      const Compared compared = Compare(first, members[k]);
      if (compared == Compared::FirstOut) break;
      if (compared == Compared::Equal) group.push_back(members[k]);
      if (compared == Compared::Different) others.push_back(members[k]);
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
    if (group.size() >= 2) result_.groups.push_back(std::move(group));
    members = std::move(others);
  }
}

Compared CopySearch::Compare(std::size_t a, std::size_t b) {
  OpenFile first;
  OpenFile second;
  if (!Open(a, first)) return Compared::FirstOut;
  if (!Open(b, second)) return Compared::SecondOut;
  if (seen_[a]->SameFile(*seen_[b])) return Compared::SameFile;
  const std::uint64_t size = files_[a].size;
  for (std::uint64_t offset = 0; offset < size;) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunkBytes, size - offset));
    if (!ReadWhole(a, first, offset, {first_.data(), n})) return Compared::FirstOut;
    if (!ReadWhole(b, second, offset, {second_.data(), n})) return Compared::SecondOut;
    if (std::memcmp(first_.data(), second_.data(), n) != 0) return Compared::Different;
    offset += n;
  }
  if (!CloseUnchanged(a, first)) return Compared::FirstOut;
  if (!CloseUnchanged(b, second)) return Compared::SecondOut;
  return Compared::Equal;
}

void CopySearch::HashHeads(const std::vector<std::size_t>& wanted) {
  if (lanes_ == 1) {
    for (const std::size_t i : wanted) head_[i] = HeadHash(i, first_);
    return;
  }
  std::map<const CopyOpener*, std::vector<std::size_t>> by_directory;
  for (const std::size_t i : wanted) by_directory[files_[i].opener].push_back(i);
  std::vector<std::vector<std::size_t>> work;
  for (auto& [opener, files] : by_directory) work.push_back(std::move(files));
  HashHeadsInLanes(std::move(work));
}

// A lane takes the next directory's files until none is left; this thread makes the run's
// check until every lane is done, and a stop (its own or a lane's) ends them all.
void CopySearch::HashHeadsInLanes(std::vector<std::vector<std::size_t>> work) {
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t done = 0;
  std::exception_ptr failure;
  const auto lane = [&] {
    in_lane = true;
    std::vector<char> buffer(kLaneBytes);
    try {
      for (std::size_t at; (at = next++) < work.size();) {
        for (const std::size_t i : work[at]) head_[i] = HeadHash(i, buffer);
      }
    } catch (const LaneStopped&) {
    } catch (...) {
      const std::lock_guard hold(mutex);
      if (!failure) failure = std::current_exception();
      stopping_ = true;
    }
    const std::lock_guard hold(mutex);
    ++done;
    finished.notify_one();
  };
  std::vector<std::thread> lanes;
  for (std::size_t k = 0; k < std::min(lanes_, work.size()); ++k) lanes.emplace_back(lane);
  try {
    std::unique_lock hold(mutex);
    while (done < lanes.size()) {
      hold.unlock();
      poll_();
      hold.lock();
      finished.wait_for(hold, kLanePoll, [&] { return done == lanes.size(); });
    }
  } catch (...) {
    stopping_ = true;
    for (std::thread& thread : lanes) thread.join();
    throw;
  }
  for (std::thread& thread : lanes) thread.join();
  if (failure) std::rethrow_exception(failure);
}

void CopySearch::Poll() {
  if (!in_lane) return poll_();
  if (stopping_) throw LaneStopped{};
}

std::optional<std::uint64_t> CopySearch::HeadHash(std::size_t i, std::span<char> buffer) {
  OpenFile file;
  if (!Open(i, file)) return std::nullopt;
  // A file that fits one buffer is read whole at once: its whole hash then costs no second
  // open, and reading its rest costs less than opening it again would.
  const std::uint64_t size = files_[i].size;
  const auto read = static_cast<std::size_t>(size <= buffer.size() ? size : kHeadBytes);
  if (!ReadWhole(i, file, 0, buffer.first(read))) return std::nullopt;
  // No look after the head: a file of a group is opened again, and judged then, for its whole
  // bytes; a change now only keeps it out of the groups.
  Checked(file.Close());
  if (read == size) whole_[i] = ContentHash::Of(buffer.first(read));
  return ContentHash::Of(buffer.first(std::min(read, kHeadBytes)));
}

std::optional<std::uint64_t> CopySearch::WholeHash(std::size_t i) {
  if (whole_[i]) return whole_[i];
  OpenFile file;
  if (!Open(i, file)) return std::nullopt;
  hash_.Reset();
  const std::uint64_t size = files_[i].size;
  for (std::uint64_t offset = 0; offset < size;) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunkBytes, size - offset));
    if (!ReadWhole(i, file, offset, {first_.data(), n})) return std::nullopt;
    hash_.Add({first_.data(), n});
    offset += n;
  }
  if (!CloseUnchanged(i, file)) return std::nullopt;
  return hash_.Value();
}

bool CopySearch::Open(std::size_t i, OpenFile& file) {
  if (out_[i]) return false;
  Poll();
  const CopyCandidate& candidate = files_[i];
  DosResult<OpenFile> opened = Checked(candidate.opener->OpenCopy(candidate.disk_name));
  if (opened.error == DosError::TooManyOpenFiles) StopForHandles(candidate, opened.reason);
  if (!opened.ok()) {
    LeaveOut(i, RefusalWhy(opened.error, opened.reason));
    return false;
  }
  const DosResult<FileIdentity> now = Checked(opened.value->Identify());
  if (!now.ok()) {
    LeaveOut(i, RefusalWhy(now.error, now.reason));
    return false;
  }
  if (now.value.links == 0) {
    LeaveOut(i, std::string(kGone));
    return false;
  }
  if (!seen_[i]) {
    // The run's own file is no candidate: out, with no word.
    if (std::any_of(own_.begin(), own_.end(),
                    [&now](const FileIdentity& own) { return own.SameFile(now.value); })) {
      out_[i] = 1;
      return false;
    }
    const bool walked_one = !candidate.walked || candidate.walked->SameFile(now.value);
    if (!walked_one || now.value.size != candidate.size) {
      LeaveOut(i, std::string(kChanged));
      return false;
    }
    seen_[i] = now.value;
  } else if (!Unchanged(*seen_[i], now.value)) {
    LeaveOut(i, std::string(kChanged));
    return false;
  }
  file = std::move(opened.value);
  return true;
}

bool CopySearch::CloseUnchanged(std::size_t i, OpenFile& file) {
  const DosResult<FileIdentity> now = Checked(file->Identify());
  // Read only: a close that fails loses nothing.
  Checked(file.Close());
  if (!now.ok()) {
    LeaveOut(i, RefusalWhy(now.error, now.reason));
    return false;
  }
  if (!Unchanged(*seen_[i], now.value)) {
    LeaveOut(i, std::string(now.value.links == 0 ? kGone : kChanged));
    return false;
  }
  return true;
}

bool CopySearch::ReadWhole(std::size_t i, OpenFile& file, std::uint64_t offset,
                           std::span<char> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    Poll();
    const DosResult<std::size_t> read = Checked(file->ReadAt(offset + done, buffer.subspan(done)));
    if (!read.ok()) {
      LeaveOut(i, RefusalWhy(read.error, read.reason));
      return false;
    }
    if (read.value == 0) {
      LeaveOut(i, std::string(kChanged));
      return false;
    }
    done += read.value;
  }
  return true;
}

void CopySearch::LeaveOut(std::size_t i, std::string why) {
  if (out_[i]) return;
  out_[i] = 1;
  const std::lock_guard hold(left_mutex_);
  result_.left_out.push_back({i, std::move(why)});
}

}  // namespace

CopyGroups FindCopies(const std::vector<CopyCandidate>& files, const std::function<void()>& poll,
                      const std::vector<FileIdentity>& own, std::size_t lanes) {
  return CopySearch(files, poll, own, lanes).Run();
}

}  // namespace velto
