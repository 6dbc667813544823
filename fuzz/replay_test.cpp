// Every seed and every input a fuzzer once found, replayed through its harness's check in the
// ordinary test build: fuzz/corpus/<harness>/ and fuzz/regressions/<harness>/.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "checks.h"
#include "property.h"

namespace velto::fuzz {

// A harness shows as its name in the test's output.
void PrintTo(const Harness& harness, std::ostream* out) {
  *out << harness.name;
}

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The harnesses fuzz/harnesses lists, as CMake hands them over.
std::vector<Harness> ListedHarnesses() {
  std::vector<Harness> harnesses;
  std::string_view names = VELTO_FUZZ_HARNESSES;
  while (!names.empty()) {
    const std::string_view name = names.substr(0, names.find(','));
    names.remove_prefix(std::min(names.size(), name.size() + 1));
    const Harness* harness = FindHarness(name);
    harnesses.push_back(harness != nullptr ? *harness : Harness{name, nullptr});
  }
  return harnesses;
}

class ReplayTest : public ::testing::TestWithParam<Harness> {};

TEST_P(ReplayTest, EveryKeptInputHoldsTheProperties) {
  const Harness& harness = GetParam();
  ASSERT_NE(harness.check, nullptr)
      << "fuzz/harnesses names " << harness.name << ", which checks.h lacks";
  const std::filesystem::path root(VELTO_FUZZ_DIR);
  std::size_t replayed = 0;
  for (const char* folder : {"corpus", "regressions"}) {
    const std::filesystem::path directory = root / folder / harness.name;
    if (!std::filesystem::is_directory(directory)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (!entry.is_regular_file() || entry.path().filename().string().front() == '.') continue;
      SCOPED_TRACE(entry.path().string());
      const std::string bytes = ReadFile(entry.path());
      try {
        harness.check(bytes);
      } catch (const PropertyFailure& failure) {
        ADD_FAILURE() << failure.what();
      }
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0u) << "no seed for " << harness.name;
}

INSTANTIATE_TEST_SUITE_P(Harnesses, ReplayTest, ::testing::ValuesIn(ListedHarnesses()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto::fuzz
