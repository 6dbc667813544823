#pragma once
// One check per fuzzed parser of outside bytes: each runs the program's code on the input and
// throws PropertyFailure (property.h) when a property does not hold. The libFuzzer harnesses
// and the corpus replay test call the same functions.

#include <array>
#include <string_view>

namespace velto::fuzz {

// Listing bytes -> keys and heads: agrees with the whole-item model; the load (a UTF-16 listing
// as its UTF-8 text) stores every key and its lookup agrees with the rules' model, in capitals,
// small letters and for look-alikes. One input in two, by its hash, is held to one property
// more: the same items at another buffer and chunk size, a comma or a line end put inside an
// item leaving the items before it, or memory that does not grow with the length of an item.
// The choices follow the input's hash, so that an input replays alike; over the inputs, every
// property and size is tried.
void CheckListingReader(std::string_view bytes);

// Any name -> a full path of at most 129 allowed characters, or 64 / 68; the rule applied to
// its own result gives it back.
void CheckPathRule(std::string_view bytes);

// Any command tail -> three paths that join, with the two blanks, to the tail as taken; or 5.
void CheckCommandTail(std::string_view bytes);

// Any existing report -> its write position lies among its last 128 bytes or at its end, on
// its first Ctrl-Z there; the block goes there and no byte before it changes; a disk that
// fills during the block's first write leaves the report exactly as it was.
void CheckWritePosition(std::string_view bytes);

// Any archive -> a description of at most 64 KiB, or none with or without a reason, never
// both; its listing lines at most 10 of at most 45 characters (code points when all are UTF-8,
// else bytes) with no C0 control, no C1 control in UTF-8, no comma or double quote.
void CheckArchiveDescription(std::string_view bytes);

// Any board file -> its areas (sound tags used once, a listing and directories free of quotes
// and controls, lines in order) or one fault on a line the text has; a comment line in front
// moves every line by one, and CR LF line ends read as LF ones.
void CheckBoardFile(std::string_view bytes);

// The checks by harness name; fuzz/harnesses lists the harnesses that are built and replayed.
struct Harness {
  std::string_view name;
  void (*check)(std::string_view);
};
inline constexpr std::array<Harness, 6> kHarnesses = {{
    {"listing_reader", CheckListingReader},
    {"path_rule", CheckPathRule},
    {"command_tail", CheckCommandTail},
    {"write_position", CheckWritePosition},
    {"archive_description", CheckArchiveDescription},
    {"board_file", CheckBoardFile},
}};

// The harness of that name; nullptr when there is none.
constexpr const Harness* FindHarness(std::string_view name) {
  for (const Harness& harness : kHarnesses) {
    if (harness.name == name) return &harness;
  }
  return nullptr;
}

}  // namespace velto::fuzz
