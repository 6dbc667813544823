#include "platform/posix/archive_reader_posix.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos_names.h"
#include "platform/failure_text.h"

#ifndef VELTO_LIBARCHIVE_SONAME
#error "VELTO_LIBARCHIVE_SONAME (the library's soname, libarchive.so.13) comes from the build"
#endif

namespace velto {

// The entry points of libarchive this reader calls, typed by the library's own declarations.
struct LibArchive {
  void* handle = nullptr;
  decltype(&archive_read_new) read_new = nullptr;
  // The formats and compressions of a board's archives, each read inside the library: no
  // filter that would start an outside program, no format that takes plain text (mtree).
  using Support = int (*)(archive*);
  std::array<Support, 14> support{};
  decltype(&archive_read_open_fd) open_fd = nullptr;
  decltype(&archive_read_open_memory) open_memory = nullptr;
  decltype(&archive_read_next_header) next_header = nullptr;
  decltype(&archive_read_data) read_data = nullptr;
  decltype(&archive_read_data_skip) data_skip = nullptr;
  decltype(&archive_read_free) read_free = nullptr;
  decltype(&archive_error_string) error_string = nullptr;
  decltype(&archive_errno) error_number = nullptr;
  decltype(&archive_filter_count) filter_count = nullptr;
  decltype(&archive_filter_bytes) filter_bytes = nullptr;
  decltype(&archive_format) format = nullptr;
  decltype(&archive_entry_pathname) entry_pathname = nullptr;
  decltype(&archive_entry_filetype) entry_filetype = nullptr;
  decltype(&archive_entry_is_encrypted) entry_is_encrypted = nullptr;
  decltype(&archive_entry_size_is_set) entry_size_is_set = nullptr;

  ~LibArchive() {
    if (handle != nullptr) dlclose(handle);
  }
};

namespace {

// libarchive's error number for a file of no format it reads (its ARCHIVE_ERRNO_FILE_FORMAT,
// which its public header leaves out): EFTYPE where the system has it, else EILSEQ.
#ifdef EFTYPE
constexpr int kUnknownFormat = EFTYPE;
#else
constexpr int kUnknownFormat = EILSEQ;
#endif

// Resolves one entry point; false when the library lacks it.
template <class Function>
bool Resolve(void* handle, const char* symbol, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, symbol));
  return function != nullptr;
}

constexpr std::array<const char*, 14> kSupport = {
    "archive_read_support_format_zip",   "archive_read_support_format_7zip",
    "archive_read_support_format_rar",   "archive_read_support_format_rar5",
    "archive_read_support_format_lha",   "archive_read_support_format_cab",
    "archive_read_support_format_tar",   "archive_read_support_filter_gzip",
    "archive_read_support_filter_bzip2", "archive_read_support_filter_xz",
    "archive_read_support_filter_lzma",  "archive_read_support_filter_lzip",
    "archive_read_support_filter_zstd",  "archive_read_support_filter_compress",
};

bool ResolveSupport(LibArchive& lib) {
  for (std::size_t i = 0; i < kSupport.size(); ++i) {
    if (!Resolve(lib.handle, kSupport[i], lib.support[i])) return false;
  }
  return true;
}

// strerror_r's answer, as the GNU C library gives it (the text) or as POSIX does (0 when
// `buffer` holds the text).
[[maybe_unused]] const char* TextOfAnswer(const char* text, const char* /*buffer*/) {
  return text;
}
[[maybe_unused]] const char* TextOfAnswer(int answer, const char* buffer) {
  return answer == 0 ? buffer : "Unknown error";
}

// The system's text for an errno, safe on every thread (strerror's buffer is the process's).
std::string ErrnoText(int error_number) {
  char buffer[256] = {};
  return TextOfAnswer(strerror_r(error_number, buffer, sizeof buffer), buffer);
}

// Loads the library and every entry point; empty when all are there, else why not.
std::string Load(LibArchive& lib) {
  lib.handle = dlopen(VELTO_LIBARCHIVE_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (lib.handle == nullptr) {
    const char* why = dlerror();
    return FailureText(std::string("cannot load ") + VELTO_LIBARCHIVE_SONAME,
                       why ? why : "unknown");
  }
  const bool all = Resolve(lib.handle, "archive_read_new", lib.read_new) && ResolveSupport(lib) &&
                   Resolve(lib.handle, "archive_read_open_fd", lib.open_fd) &&
                   Resolve(lib.handle, "archive_read_open_memory", lib.open_memory) &&
                   Resolve(lib.handle, "archive_read_next_header", lib.next_header) &&
                   Resolve(lib.handle, "archive_read_data", lib.read_data) &&
                   Resolve(lib.handle, "archive_read_data_skip", lib.data_skip) &&
                   Resolve(lib.handle, "archive_read_free", lib.read_free) &&
                   Resolve(lib.handle, "archive_error_string", lib.error_string) &&
                   Resolve(lib.handle, "archive_errno", lib.error_number) &&
                   Resolve(lib.handle, "archive_filter_count", lib.filter_count) &&
                   Resolve(lib.handle, "archive_filter_bytes", lib.filter_bytes) &&
                   Resolve(lib.handle, "archive_format", lib.format) &&
                   Resolve(lib.handle, "archive_entry_pathname", lib.entry_pathname) &&
                   Resolve(lib.handle, "archive_entry_filetype", lib.entry_filetype) &&
                   Resolve(lib.handle, "archive_entry_is_encrypted", lib.entry_is_encrypted) &&
                   Resolve(lib.handle, "archive_entry_size_is_set", lib.entry_size_is_set);
  if (!all) return std::string(VELTO_LIBARCHIVE_SONAME) + " lacks an entry point velto needs";
  return {};
}

// Which description member a path names, ignoring case, at any depth.
enum class Member : std::uint8_t { Other, FileIdDiz, DescSdi };

Member MemberOf(const char* pathname) {
  if (pathname == nullptr) return Member::Other;
  std::string_view path(pathname);
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::string upper = InCapitals(path);
  if (upper == "FILE_ID.DIZ") return Member::FileIdDiz;
  if (upper == "DESC.SDI") return Member::DescSdi;
  return Member::Other;
}

// A descriptor closed however the reading ends, a stop the poll asks for included.
class ClosedAtEnd {
 public:
  explicit ClosedAtEnd(int fd) : fd_(fd) {}
  ~ClosedAtEnd() { ::close(fd_); }
  ClosedAtEnd(const ClosedAtEnd&) = delete;
  ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

 private:
  int fd_;
};

// One archive opened for reading, freed with it.
class OpenArchive {
 public:
  explicit OpenArchive(const LibArchive& lib) : lib_(lib), archive_(lib.read_new()) {
    if (archive_ != nullptr) {
      for (const LibArchive::Support support : lib_.support) support(archive_);
    }
  }
  ~OpenArchive() {
    if (archive_ != nullptr) lib_.read_free(archive_);
  }
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;

  archive* get() const { return archive_; }

 private:
  const LibArchive& lib_;
  archive* archive_;
};

class DescriptionSearch {
 public:
  DescriptionSearch(const LibArchive& lib, archive* a, const StopPoll& poll)
      : lib_(lib), a_(a), poll_(poll) {}

  // True when the poll ended the last Run.
  bool Ended() const { return stopped_; }

  // Looks at the members in order: a FILE_ID.DIZ ends the search, a DESC.SDI is kept in
  // case none comes. At most kArchiveMembers are looked at.
  ArchiveDescription Run() {
    ArchiveDescription result;
    ArchiveDescription sdi;
    for (std::size_t members = 0;; ++members) {
      if (!poll_()) return Stopped();
      archive_entry* entry = nullptr;
      const int status = lib_.next_header(a_, &entry);
      if (status == ARCHIVE_EOF) {
        result.archive = true;
        break;
      }
      if (status < ARCHIVE_WARN) {
        // Nothing read yet and no format known: the file is no archive.
        result.archive = members > 0 || lib_.error_number(a_) != kUnknownFormat;
        if (result.archive) result.trouble = Error("damaged archive");
        break;
      }
      result.archive = true;
      if (members == kArchiveMembers) {
        result.trouble =
            "more than " + std::to_string(kArchiveMembers) + " members, not all looked at";
        break;
      }
      const Member member = lib_.entry_filetype(entry) == AE_IFREG
                                ? MemberOf(lib_.entry_pathname(entry))
                                : Member::Other;
      if (member == Member::FileIdDiz) {
        ReadMember(entry, result);
        return result;
      }
      if (member == Member::DescSdi && !sdi.found && !ReadMember(entry, sdi)) return sdi;
      // The rest of a DESC.SDI longer than what was read is passed over like any member.
      if (!PassOver(entry, result)) {
        if (stopped_) return result;
        break;
      }
    }
    return sdi.found ? sdi : result;
  }

 private:
  // The answer of a reading the poll ended: nothing found (Ended tells it).
  ArchiveDescription Stopped() {
    stopped_ = true;
    return {};
  }

  std::string Error(std::string_view what) const {
    const char* why = lib_.error_string(a_);
    return why != nullptr ? FailureText(what, why) : std::string(what);
  }

  // The member's first kDescriptionBytes; false, with the trouble noted, when they cannot be
  // read (an encrypted member, damaged data).
  bool ReadMember(archive_entry* entry, ArchiveDescription& target) {
    target.archive = true;
    target.trouble.clear();
    if (lib_.entry_is_encrypted(entry)) {
      target.trouble = "encrypted description, not read";
      return false;
    }
    target.bytes.resize(kDescriptionBytes);
    std::size_t filled = 0;
    while (filled < kDescriptionBytes) {
      if (!poll_()) {
        target = Stopped();
        return false;
      }
      const la_ssize_t got =
          lib_.read_data(a_, target.bytes.data() + filled, kDescriptionBytes - filled);
      if (got < 0) {
        target.bytes.clear();
        target.trouble = Error("description cannot be read");
        return false;
      }
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
    target.bytes.resize(filled);
    target.found = true;
    return true;
  }

  // Goes past a member that is no description. Only where libarchive skips by seeking (one
  // filter at most, and a TAR or LHA member, or a ZIP member whose size is known beforehand) is
  // it skipped; every other member (CAB, 7z, RAR, a streamed ZIP member with a data descriptor,
  // a compressed stream) is read through here, so that the unpacked bytes stay counted and
  // bounded. False, with the trouble noted, when the archive cannot be read on or unpacks past
  // kArchiveStreamBytes.
  bool PassOver(archive_entry* entry, ArchiveDescription& result) {
    if (SkippedBySeeking(entry) || lib_.entry_is_encrypted(entry)) {
      if (lib_.data_skip(a_) < ARCHIVE_WARN) {
        result.trouble = Error("damaged archive");
        return false;
      }
      return true;
    }
    scratch_.resize(kDescriptionBytes);
    while (true) {
      if (!poll_()) {
        result = Stopped();
        return false;
      }
      const la_ssize_t got = lib_.read_data(a_, scratch_.data(), scratch_.size());
      if (got == 0) return true;
      if (got < 0) {
        result.trouble = Error("damaged archive");
        return false;
      }
      unpacked_ += static_cast<std::size_t>(got);
      if (unpacked_ > kArchiveStreamBytes) {
        result.trouble = "unpacks to more than " + std::to_string(kArchiveStreamBytes >> 20) +
                         " MiB before a description, given up";
        return false;
      }
    }
  }

  bool SkippedBySeeking(archive_entry* entry) const {
    if (lib_.filter_count(a_) > 1) return false;
    switch (lib_.format(a_) & ARCHIVE_FORMAT_BASE_MASK) {
      case ARCHIVE_FORMAT_TAR:
      case ARCHIVE_FORMAT_LHA:
        return true;
      case ARCHIVE_FORMAT_ZIP:
        return lib_.entry_size_is_set(entry) != 0;
      default:
        return false;
    }
  }

  const LibArchive& lib_;
  archive* a_;
  const StopPoll& poll_;
  std::vector<char> scratch_;
  std::size_t unpacked_ = 0;
  bool stopped_ = false;
};

}  // namespace

std::unique_ptr<ArchiveReader> MakeArchiveReader(const posix::RunPlace& place) {
  return std::make_unique<PosixArchiveReader>(&place);
}

ArchiveDescription DescribeArchiveBytes(std::string_view bytes) {
  static PosixArchiveReader reader(nullptr);
  return reader.DescribeBytes(bytes);
}

PosixArchiveReader::PosixArchiveReader(const posix::RunPlace* place) : place_(place) {}
PosixArchiveReader::~PosixArchiveReader() = default;

DosStatus PosixArchiveReader::Prepare() {
  if (!load_tried_) {
    load_tried_ = true;
    auto lib = std::make_unique<LibArchive>();
    load_failure_ = Load(*lib);
    if (load_failure_.empty()) library_ = std::move(lib);
  }
  if (load_failure_.empty()) return {};
  return {DosError::FileNotFound, load_failure_};
}

DosResult<ArchiveDescription> PosixArchiveReader::Describe(std::string_view name,
                                                           const StopPoll& poll) {
  if (!Prepare().ok() || place_ == nullptr) return {};
  const std::string path(name);
  // Not a link (a stranger's link could point anywhere), never a wait on a fifo.
  const int fd = ::openat(place_->Directory(), path.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ELOOP) return ArchiveDescription{false, false, {}, "a symbolic link, not read"};
    return ArchiveDescription{false, false, {}, FailureText("cannot be opened", ErrnoText(errno))};
  }
  const ClosedAtEnd closing(fd);
  struct stat status {};
  ArchiveDescription result;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    OpenArchive opened(*library_);
    if (opened.get() != nullptr &&
        library_->open_fd(opened.get(), fd, static_cast<std::size_t>(64 * 1024)) == ARCHIVE_OK) {
      DescriptionSearch search(*library_, opened.get(), poll);
      result = search.Run();
      if (search.Ended()) return {{}, DosError::WaitEnded};
    } else if (opened.get() != nullptr) {
      const int number = library_->error_number(opened.get());
      result.archive = number != kUnknownFormat;
      if (result.archive) result.trouble = "cannot be read as an archive";
    }
  }
  return result;
}

ArchiveDescription PosixArchiveReader::DescribeBytes(std::string_view bytes) {
  if (!Prepare().ok()) return {};
  OpenArchive opened(*library_);
  if (opened.get() == nullptr ||
      library_->open_memory(opened.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return {};
  }
  const StopPoll never = [] { return true; };
  return DescriptionSearch(*library_, opened.get(), never).Run();
}

}  // namespace velto
