// floor DIRECTORY
//
// The least work any tool that reports a directory's regular files must do: one readdir pass,
// one fstatat per entry, and a line of name, size and modification time (as seconds) per
// regular file through stdio on standard output. No sorting, no date formatting, no listing:
// the floor the benchmark sets velto's walk against.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: floor DIRECTORY\n", stderr);
    return 2;
  }
  DIR* directory = opendir(argv[1]);
  if (directory == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const int fd = dirfd(directory);
  while (const dirent* entry = readdir(directory)) {
    struct stat status;
    if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode)) continue;
    std::printf("%s %lld %lld\n", entry->d_name, static_cast<long long>(status.st_size),
                static_cast<long long>(status.st_mtime));
  }
  closedir(directory);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
