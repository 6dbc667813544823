// The path rule under any name: a full path the rule accepts again unchanged, or 64 / 68.

#include <algorithm>
#include <optional>
#include <string>

#include "checks.h"
#include "dosservice/run_stop.h"
#include "platform/dos_path.h"
#include "platform/memory/file_system_memory.h"
#include "property.h"
#include "reconcile/path_rule.h"

namespace velto::fuzz {
namespace {

constexpr std::size_t kMaxFullPath = 129;

// The current directories a name is made full in: the root, a short one, and one that leaves
// only a few characters of the 129.
const std::string kDirectories[] = {
    "",
    "UPLOADS\\NEW",
    "AAAAAAAAAAAAAAAAAAAA\\BBBBBBBBBBBBBBBBBBBB\\CCCCCCCCCCCCCCCCCCCC\\"
    "DDDDDDDDDDDDDDDDDDDD\\EEEEEEEEEEEEEEEEEEEE\\FFFFFFFFFFFF.XYZ",
};

// A full path, or the run-time error the rule stopped with.
struct Outcome {
  std::string path;
  std::optional<int> error;
  bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& outcome) {
  return outcome.error ? "error " + std::to_string(*outcome.error) : Printable(outcome.path);
}

Outcome FullPath(MemoryFileSystem& file_system, std::string_view name) {
  try {
    return {MakeFullPath(file_system, name), std::nullopt};
  } catch (const RunStop& stop) {
    return {{}, Number(stop.error)};
  }
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Capital(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the name is relative on a drive other than C:, the only drive there is.
bool RelativeOnMissingDrive(std::string_view name) {
  if (name.size() < 2 || name[1] != ':' || !IsLetter(name[0]) || Capital(name[0]) == 'C') {
    return false;
  }
  return name.size() == 2 || (name[2] != '\\' && name[2] != '/');
}

// Drive letter, colon, backslash, then components of allowed characters as typed, no "." or
// "..", no name that begins with a dot, at most one dot in each.
void CheckShape(std::string_view name, const std::string& full) {
  const auto fail = [&](const char* what) {
    return [&, what] {
      return std::string(what) + ": " + Printable(full) + " for " + Printable(name);
    };
  };
  RequireThat(full.size() >= 3 && full.size() <= kMaxFullPath, fail("bad length"));
  RequireThat(full[0] >= 'A' && full[0] <= 'Z' && full[1] == ':' && full[2] == '\\',
              fail("no drive and root"));
  const char want_drive = name.size() >= 2 && name[1] == ':' ? Capital(name[0]) : 'C';
  RequireThat(full[0] == want_drive, fail("another drive"));
  constexpr std::string_view kRefused = "\"+,:;<=>[]|*?/";
  std::size_t component_start = 3;
  for (std::size_t i = 3; i <= full.size(); ++i) {
    if (i < full.size() && full[i] != '\\') {
      const unsigned char c = static_cast<unsigned char>(full[i]);
      RequireThat(c >= 32 && kRefused.find(full[i]) == std::string_view::npos,
                  fail("a refused character"));
      continue;
    }
    const std::string_view component(full.data() + component_start, i - component_start);
    RequireThat(component.empty() || component.front() != '.',
                fail("a component begins with a dot"));
    RequireThat(std::count(component.begin(), component.end(), '.') <= 1, fail("two dots"));
    component_start = i + 1;
  }
}

// The name with every byte mapped.
template <class Map>
std::string Mapped(std::string_view name, Map map) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(), map);
  return out;
}

// The outcome with its path in capitals: the rule keeps the case as typed, and nothing else
// depends on it.
Outcome InCapitals(Outcome outcome) {
  outcome.path = Mapped(outcome.path, Capital);
  return outcome;
}

void CheckIn(MemoryFileSystem& file_system, const std::string& directory, std::string_view name) {
  file_system.SetCurrentDirectoryForTest("C:\\" + directory);
  const Outcome outcome = FullPath(file_system, name);
  const auto differs = [&](const char* what, const Outcome& other) {
    return [&, what] {
      return std::string(what) + ": " + Describe(other) + " against " + Describe(outcome) +
             " for " + Printable(name) + " in " + Printable(directory);
    };
  };
  if (outcome.error) {
    RequireThat(*outcome.error == Number(RunError::BadFileName) ||
                    *outcome.error == Number(RunError::DeviceUnavailable),
                differs("a stop other than 64 or 68", outcome));
    RequireThat(
        (*outcome.error == Number(RunError::DeviceUnavailable)) == RelativeOnMissingDrive(name),
        differs("68 is not exactly a relative name on another drive", outcome));
  } else {
    RequireThat(!RelativeOnMissingDrive(name), differs("a drive that is not there", outcome));
    CheckShape(name, outcome.path);
    const Outcome again = FullPath(file_system, outcome.path);
    RequireThat(again == outcome, differs("not idempotent", again));
  }
  // Small letters and capitals, slashes and backslashes are the same to the rule, but for the
  // case the names keep.
  const Outcome lower = FullPath(file_system, Mapped(name, [](char c) {
                                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
                                 }));
  const Outcome upper = FullPath(file_system, Mapped(name, Capital));
  RequireThat(InCapitals(lower) == InCapitals(upper),
              differs("small letters differ from capitals", lower));
  const Outcome backslashed =
      FullPath(file_system, Mapped(name, [](char c) { return c == '/' ? '\\' : c; }));
  RequireThat(backslashed == outcome, differs("a slash differs from a backslash", backslashed));
  // A relative name is the name behind the current directory.
  std::string_view rest = name;
  std::string drive;
  if (name.size() >= 2 && name[1] == ':') {
    if (Capital(name[0]) != 'C') return;
    drive = std::string(name.substr(0, 2));
    rest.remove_prefix(2);
  }
  if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) return;
  const std::string absolute =
      drive + "\\" + (directory.empty() ? std::string() : directory + "\\") + std::string(rest);
  const Outcome joined = FullPath(file_system, absolute);
  RequireThat(joined == outcome, differs("relative and joined differ", joined));
}

// The directory rule: a full path it makes again unchanged, from a drive's root, with no empty,
// "." or ".." component left; or PathNotFound.
void CheckDirectoryRule(MemoryFileSystem& file_system, std::string_view name) {
  const DosResult<std::string> full = MakeDirectoryPath(file_system, name);
  const auto fail = [&](const char* what) {
    return [&, what] {
      return std::string(what) + ": " + Printable(full.value) + " for " + Printable(name);
    };
  };
  if (!full.ok()) {
    RequireThat(full.error == DosError::PathNotFound, fail("a refusal other than PathNotFound"));
    return;
  }
  RequireThat(full.value.size() >= 3 && full.value[1] == ':' && full.value[2] == '\\',
              fail("no drive and root"));
  if (full.value.size() > 3) {
    for (const std::string_view component :
         DosPathComponents(std::string_view(full.value).substr(3))) {
      RequireThat(!component.empty() && component != "." && component != "..",
                  fail("a component the rule drops or climbs"));
    }
  }
  const DosResult<std::string> again = MakeDirectoryPath(file_system, full.value);
  RequireThat(again.ok() && again.value == full.value, fail("not idempotent"));
}

}  // namespace

void CheckPathRule(std::string_view bytes) {
  MemoryFileSystem file_system;
  for (const std::string& directory : kDirectories) {
    if (!directory.empty()) file_system.AddDirectory(directory);
  }
  for (const std::string& directory : kDirectories) {
    CheckIn(file_system, directory, bytes);
    CheckDirectoryRule(file_system, bytes);
  }
}

}  // namespace velto::fuzz
