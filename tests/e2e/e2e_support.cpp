#include "e2e_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

extern char** environ;

namespace velto::e2e {
namespace {

namespace fs = std::filesystem;

// The user and group the unprivileged runs take: nobody and nogroup.
constexpr uid_t kNobodyUid = 65534;
constexpr gid_t kNobodyGid = 65534;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "e2e support: %s: %s\n", what.c_str(), std::strerror(errno));
  std::abort();
}

// A name in small letters and digits that no other test picks.
std::string UniqueName() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%08x", random());
  return "velto-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + suffix;
}

// The environment for a child: the test's own without TMUX, so tmux never nests.
std::vector<char*> ChildEnvironment() {
  std::vector<char*> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "TMUX=", 5) != 0) env.push_back(*entry);
  }
  env.push_back(nullptr);
  return env;
}

// In the child between fork and exec: only system calls, no allocation.
[[noreturn]] void StartChild(const std::vector<char*>& argv, const std::vector<char*>& env,
                             const char* cwd, bool drop, int out_fd, int err_fd) {
  setsid();
  const int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) {
    _exit(126);
  }
  if (*cwd != '\0' && chdir(cwd) != 0) _exit(126);
  if (drop && (setgroups(0, nullptr) != 0 || setgid(kNobodyGid) != 0 || setuid(kNobodyUid) != 0)) {
    _exit(125);
  }
  execve(argv[0], argv.data(), env.data());
  _exit(127);
}

// Reads both pipes to their ends, or until the deadline passes; gives false on the deadline.
bool DrainPipes(int out_fd, int err_fd, RunResult& result,
                std::chrono::steady_clock::time_point deadline) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) Die("poll");
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  return true;
}

// Opens up every directory of the tree that a test shut, so that all of it can be removed.
void MakeRemovable(const std::string& directory) {
  chmod(directory.c_str(), 0755);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    // The link's own status: following the tests' long chains of links costs seconds.
    if (fs::is_directory(entry.symlink_status(error))) MakeRemovable(entry.path());
  }
}

}  // namespace

std::string VeltoBinary() {
  return VELTO_BINARY;
}

TempDir::TempDir() {
  // Files the tests make are readable by the unprivileged user, whatever the caller's umask.
  umask(022);
  for (;;) {
    path_ = "/tmp/" + UniqueName();
    if (mkdir(path_.c_str(), 0755) == 0) break;
    if (errno != EEXIST) Die("mkdir " + path_);
  }
}

TempDir::~TempDir() {
  MakeRemovable(path_);
  std::error_code error;
  fs::remove_all(path_, error);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  MakeDirs(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Die("write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

void MakeDirs(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) Die("mkdir -p " + path);
}

void SetMtime(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) Die("utimensat " + path);
}

std::time_t Mtime(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) Die("stat " + path);
  return info.st_mtime;
}

off_t FileSize(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) Die("stat " + path);
  return info.st_size;
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

void WriteFilledFile(const std::string& path, char byte, size_t size, std::string_view tail) {
  MakeDirs(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string chunk(1 << 20, byte);
  for (size_t left = size; left > 0;) {
    const size_t part = std::min(left, chunk.size());
    out.write(chunk.data(), static_cast<std::streamsize>(part));
    left -= part;
  }
  out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  if (!out) Die("write " + path);
}

void MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0644) != 0) Die("mkfifo " + path);
}

void MakeSocketFile(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) Die("socket " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    Die("bind " + path);
  }
  close(fd);  // the socket's file stays
}

void MakeSymlink(const std::string& target, const std::string& link) {
  if (symlink(target.c_str(), link.c_str()) != 0) Die("symlink " + link);
}

void MakeSparseFile(const std::string& path, off_t size) {
  MakeDirs(fs::path(path).parent_path());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ftruncate(fd, size) != 0) Die("truncate " + path);
  close(fd);
}

void MakeSlowLinks(const std::string& directory, const std::string& chain_directory,
                   std::string_view prefix, int count) {
  // Each link of the chain names the next through 2000 "./" components: following one entry
  // walks some 60,000 components, milliseconds of kernel time.
  constexpr int kChainLength = 30;  // below the kernel's limit of 40 links per lookup
  MakeDirs(chain_directory);
  WriteFile(chain_directory + "/L0", "");
  std::string padding;
  for (int i = 0; i < 2000; ++i) padding += "./";
  for (int i = 1; i <= kChainLength; ++i) {
    MakeSymlink(padding + "L" + std::to_string(i - 1), chain_directory + "/L" + std::to_string(i));
  }
  MakeDirs(directory);
  const std::string target = chain_directory + "/L" + std::to_string(kChainLength);
  for (int i = 0; i < count; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", i);
    MakeSymlink(target, directory + "/" + std::string(prefix) + digits);
  }
}

void SetMode(const std::string& path, mode_t mode) {
  if (chmod(path.c_str(), mode) != 0) Die("chmod " + path);
}

RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  std::vector<char*> child_argv;
  for (const std::string& arg : argv) child_argv.push_back(const_cast<char*>(arg.c_str()));
  child_argv.push_back(nullptr);
  const std::vector<char*> env = ChildEnvironment();
  const bool drop = options.user == RunAs::Unprivileged && geteuid() == 0;
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) Die("pipe");
  const pid_t pid = fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    StartChild(child_argv, env, options.cwd.c_str(), drop, out_pipe[1], err_pipe[1]);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + options.deadline;
  if (!DrainPipes(out_pipe[0], err_pipe[0], result, deadline)) {
    ADD_FAILURE() << argv[0] << " still running after " << options.deadline.count() << " s: killed";
    kill(-pid, SIGKILL);  // its own session and process group
    close(out_pipe[0]);
    close(err_pipe[0]);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) Die("wait4");
  }
  result.peak_kib = usage.ru_maxrss;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::vector<std::string> Traced(const std::string& calls, const std::string& trace) {
  return {"/usr/bin/env",
          "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1",
          "strace",
          "-f",
          "-e",
          "trace=" + calls,
          "-o",
          trace,
          "--"};
}

bool StraceWorks(const std::string& scratch) {
  std::vector<std::string> argv = Traced("chdir,fchdir", scratch + "/probe.trace");
  argv.push_back("/bin/true");
  return RunProgram(argv, {}).exit_code == 0;
}

RunResult RunVelto(const std::vector<std::string>& args, const std::string& cwd, RunAs user) {
  std::vector<std::string> argv{user == RunAs::Unprivileged ? CopyVeltoInto(cwd) : VeltoBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, RunOptions{cwd, user});
}

std::string CopyVeltoInto(const std::string& directory) {
  const std::string copy = directory + "/.velto-under-test";
  std::error_code error;
  fs::copy_file(VeltoBinary(), copy, fs::copy_options::overwrite_existing, error);
  if (error) Die("copy velto");
  SetMode(copy, 0755);
  return copy;
}

std::string Visible(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n\n";
    } else if (byte < 32 || byte >= 127) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      shown += code;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string FindIgnoringCase(const std::string& directory, std::string_view name) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (Upper(entry.path().filename().string()) == Upper(name)) return entry.path();
  }
  return {};
}

std::map<std::string, std::string> SnapshotTree(const std::string& directory) {
  std::map<std::string, std::string> tree;
  std::error_code error;
  const auto options = fs::directory_options::skip_permission_denied;
  for (auto it = fs::recursive_directory_iterator(directory, options, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = fs::relative(it->path(), directory).string();
    if (relative.rfind(".velto-under-test", 0) == 0) continue;
    const auto status = it->symlink_status(error);
    std::string& noted = tree[relative];
    if (fs::is_symlink(status)) {
      noted = "link to " + fs::read_symlink(it->path(), error).string();
    } else if (fs::is_regular_file(status)) {
      noted = "file " + std::to_string(static_cast<int>(status.permissions())) + ": " +
              (access(it->path().c_str(), R_OK) == 0 ? ReadFile(it->path()) : "?");
    } else {
      noted = "kind " + std::to_string(static_cast<int>(status.type()));
    }
  }
  return tree;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace velto::e2e
