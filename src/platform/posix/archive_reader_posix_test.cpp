// The archive reader's polls for a stop on real archives: a stop that fires at its n-th poll
// ends the description search there, whichever poll it is, with nothing left open.

#include "platform/posix/archive_reader_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/posix/test_tree_testing.h"

namespace velto {
namespace {

// One ustar member: its header and its bytes, padded to 512.
std::string TarMember(const std::string& name, const std::string& bytes) {
  std::array<char, 512> header{};
  name.copy(header.data(), 99);
  std::snprintf(header.data() + 100, 8, "%07o", 0644);
  std::snprintf(header.data() + 108, 8, "%07o", 0);
  std::snprintf(header.data() + 116, 8, "%07o", 0);
  std::snprintf(header.data() + 124, 12, "%011zo", bytes.size());
  std::snprintf(header.data() + 136, 12, "%011o", 0);
  header[156] = '0';
  std::string(
      "ustar\0"
      "00",
      8)
      .copy(header.data() + 257, 8);
  std::fill(header.begin() + 148, header.begin() + 156, ' ');
  unsigned sum = 0;
  for (const char c : header) sum += static_cast<unsigned char>(c);
  std::snprintf(header.data() + 148, 8, "%06o", sum);
  std::string member(header.data(), header.size());
  member += bytes;
  member.append((512 - bytes.size() % 512) % 512, '\0');
  return member;
}

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The bytes as gzip of stored deflate blocks: a compressed stream that libarchive unpacks.
std::string Gzip(const std::string& bytes) {
  std::string out("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
  for (std::size_t at = 0; at < bytes.size() || at == 0; at += 65535) {
    const std::size_t size = std::min<std::size_t>(65535, bytes.size() - at);
    out += static_cast<char>(at + size >= bytes.size() ? 1 : 0);
    for (const std::size_t word : {size, size ^ 0xFFFF}) {
      out += static_cast<char>(word & 0xFF);
      out += static_cast<char>(word >> 8 & 0xFF);
    }
    out.append(bytes, at, size);
    if (bytes.empty()) break;
  }
  for (const std::uint32_t word : {Crc32(bytes), static_cast<std::uint32_t>(bytes.size())}) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(word >> shift & 0xFF);
  }
  return out;
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

TEST(PosixArchiveReader, AStopAtItsNthPollEndsTheSearchThere) {
  posix::RunPlace place;
  PosixArchiveReader on_disk(&place);
  if (!on_disk.Prepare().ok()) GTEST_SKIP() << "libarchive cannot be loaded here";
  TestTree tree;
  const std::string diz = TarMember("FILE_ID.DIZ", "the description\r\n");
  std::string members;  // members passed over between polls
  for (int n = 0; n < 4; ++n) members += TarMember("other" + std::to_string(n), "bytes");
  const std::string end(1024, '\0');
  const struct {
    const char* name;
    std::string bytes;
    std::size_t least_polls;
  } archives[] = {
      {"MANY.TAR", members + diz + end, 5},
      // One member of 1 MiB unpacked before the description: polls as it is unpacked.
      {"BIG.TGZ", Gzip(TarMember("big.txt", std::string(1 << 20, 'x')) + diz + end), 16},
  };
  for (const auto& archive : archives) {
    SCOPED_TRACE(archive.name);
    tree.File(archive.name, archive.bytes);
    const std::string path = tree.Path(archive.name);
    std::size_t polls = 0;
    const DosResult<ArchiveDescription> read = on_disk.Describe(path, [&] {
      ++polls;
      return true;
    });
    ASSERT_TRUE(read.ok());
    const ArchiveDescription& whole = read.value;
    ASSERT_TRUE(whole.found);
    EXPECT_EQ(whole.bytes, "the description\r\n");
    ASSERT_GE(polls, archive.least_polls);
    const std::size_t open = OpenDescriptors();
    for (std::size_t n = 1; n <= polls; ++n) {
      std::size_t calls = 0;
      const DosResult<ArchiveDescription> stopped =
          on_disk.Describe(path, [&] { return ++calls != n; });
      EXPECT_EQ(stopped.error, DosError::WaitEnded) << "poll " << n;
      EXPECT_FALSE(stopped.value.found) << "poll " << n;
      EXPECT_EQ(calls, n);
      EXPECT_EQ(OpenDescriptors(), open) << "poll " << n;
    }
  }
}

}  // namespace
}  // namespace velto
