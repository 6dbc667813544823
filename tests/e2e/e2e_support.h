#pragma once
// Helpers for the end-to-end tests: a private temporary directory per test, real files of
// every kind, and the real velto binary run as a child process.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velto::e2e {

// The velto binary under test, as the build names it.
std::string VeltoBinary();

// A directory of its own under /tmp, made on construction and removed with all it holds on
// destruction. Its name is in small letters only, so no other name under /tmp equals it when
// case is ignored.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory's absolute path, without a trailing slash.
  const std::string& path() const { return path_; }
  // The path of `relative` inside the directory.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// A test with its own temporary directory.
class E2eTest : public ::testing::Test {
 protected:
  // The path of `relative` inside the test's directory.
  std::string At(std::string_view relative) const { return temp_ / relative; }

  TempDir temp_;
};

// Writes `bytes` to a new or truncated file, making missing parent directories.
void WriteFile(const std::string& path, std::string_view bytes);
// Writes `size` bytes of `byte` followed by `tail` to a new or truncated file, a chunk at a
// time.
void WriteFilledFile(const std::string& path, char byte, size_t size, std::string_view tail);
// The whole content of a file; fails the test when it cannot be read.
std::string ReadFile(const std::string& path);
// Whether anything (a dangling link included) has this path.
bool PathExists(const std::string& path);
// Makes a directory and its missing parents.
void MakeDirs(const std::string& path);
// Sets a file's modification (and access) time; links are followed.
void SetMtime(const std::string& path, std::time_t when);
// The modification time of a file, links followed.
std::time_t Mtime(const std::string& path);
// The size of a file, links followed.
off_t FileSize(const std::string& path);
// Seconds since the epoch of a local date and time, as the program's clock reads them.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);
// A named pipe.
void MakeFifo(const std::string& path);
// A Unix domain socket's file.
void MakeSocketFile(const std::string& path);
// A symbolic link at `link` pointing at `target`, which need not exist.
void MakeSymlink(const std::string& target, const std::string& link);
// A file of `size` bytes that holds no data blocks.
void MakeSparseFile(const std::string& path, off_t size);
// `count` links in `directory`, named prefix000000, prefix000001 and so on, each to an empty
// file at the end of a chain of links in `chain_directory` so long that following one takes
// the kernel milliseconds: a walk over them lasts long enough for a key or a signal to come
// while it goes on, however fast the machine.
void MakeSlowLinks(const std::string& directory, const std::string& chain_directory,
                   std::string_view prefix, int count);
// Changes a file's permission bits.
void SetMode(const std::string& path, mode_t mode);

// Who the child process runs as.
enum class RunAs : std::uint8_t {
  Self,
  // uid and gid 65534 (nobody) when the tests run as root, else the user itself.
  Unprivileged,
};

// What a finished child process left.
struct RunResult {
  int exit_code = -1;  // its exit status, or 128 plus the signal that ended it
  std::string out;     // all it wrote to standard output
  std::string err;     // all it wrote to standard error
  long peak_kib = 0;   // its peak resident memory
};

// How a child process is started.
struct RunOptions {
  std::string cwd;  // working directory; the test's own when empty
  RunAs user = RunAs::Self;
  std::chrono::seconds deadline{180};  // killed after this long: a hang fails, not blocks
};

// Runs `argv` (argv[0] a path) in a new session with no controlling terminal, standard input
// from /dev/null and standard output and error captured.
RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options);

// The start of a command line that runs a program under strace, tracing `calls` into the file
// `trace`: the program's arguments follow. The leak check of a sanitized build is off there, as
// it cannot work under ptrace.
std::vector<std::string> Traced(const std::string& calls, const std::string& trace);

// Whether strace can trace a child here (it may be missing, or ptrace refused in a container);
// `scratch` is a directory for its probe's trace.
bool StraceWorks(const std::string& scratch);

// Runs velto with the given arguments. Without a terminal it draws nothing and asks for no
// key, so a failure ends at once and standard output holds only the failure report.
RunResult RunVelto(const std::vector<std::string>& args, const std::string& cwd,
                   RunAs user = RunAs::Self);

// A copy of velto inside `directory`, so that an unprivileged user can run it whatever the
// permissions of the build tree.
std::string CopyVeltoInto(const std::string& directory);

// The bytes with CR, LF and other control bytes spelled out, for failure messages.
std::string Visible(std::string_view bytes);
// ASCII letters made capitals, as velto takes its command line.
std::string Upper(std::string_view text);
// The path of the entry of `directory` whose name equals `name` when case is ignored; empty
// when there is none.
std::string FindIgnoringCase(const std::string& directory, std::string_view name);
// Every path under `directory` with its kind, permissions and content: two snapshots are
// equal when nothing in the tree was made, removed or changed.
std::map<std::string, std::string> SnapshotTree(const std::string& directory);

}  // namespace velto::e2e
