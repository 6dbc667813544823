// measure_child [--new-session] --output FILE -- COMMAND [ARGUMENT...]
//
// Runs COMMAND as a child, waits for it with wait4 and writes one line to FILE:
//   user_seconds system_seconds peak_rss_kib wait_status wall_seconds
// The wall time runs from before the fork to the end of the wait. The rusage of wait4 covers the child and every descendant it waited for. The child is
// forked from this small static program, not from the Python driver: Linux carries the
// peak RSS of the image a process had before exec into its own, so a child forked from a
// large interpreter would report the interpreter's memory as its own.
//
// --new-session puts the child in a session of its own, without a controlling terminal, so
// a program that opens /dev/tty finds none. FILE is written to FILE.tmp and renamed, so a
// reader that polls for FILE sees the whole line or nothing.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// How the command line asked the child to be run.
struct Options {
  bool new_session = false;
  const char* output = nullptr;
  char** command = nullptr;
};

int Usage() {
  std::fputs("usage: measure_child [--new-session] --output FILE -- COMMAND [ARGUMENT...]\n",
             stderr);
  return 2;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--new-session") == 0) {
      options.new_session = true;
    } else if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc) {
      options.output = argv[++i];
    } else if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc) {
      options.command = argv + i + 1;
      return options.output != nullptr;
    } else {
      return false;
    }
  }
  return false;
}

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool WriteResult(const char* output, const rusage& usage, int status, double wall) {
  const std::string temporary = std::string(output) + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr) return false;
  std::fprintf(file, "%.6f %.6f %ld %d %.6f\n", Seconds(usage.ru_utime),
               Seconds(usage.ru_stime), usage.ru_maxrss, status, wall);
  const bool written = std::fclose(file) == 0;
  return written && std::rename(temporary.c_str(), output) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  const double started = Now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("measure_child: fork");
    return 1;
  }
  if (child == 0) {
    if (options.new_session) setsid();
    execvp(options.command[0], options.command);
    std::perror("measure_child: exec");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("measure_child: wait4");
      return 1;
    }
  }
  if (!WriteResult(options.output, usage, status, Now() - started)) {
    std::perror("measure_child: output");
    return 1;
  }
  return 0;
}
