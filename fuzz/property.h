#pragma once
// The properties the fuzz harnesses hold the program to. A broken property throws, so the
// fuzzer (an uncaught exception aborts the input) and the corpus replay test (which catches it)
// both report it with its text.

#include <stdexcept>
#include <string>
#include <string_view>

namespace velto::fuzz {

// A property that did not hold for an input.
class PropertyFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws PropertyFailure with `what` when `holds` is false.
inline void Require(bool holds, std::string_view what) {
  if (!holds) throw PropertyFailure(std::string(what));
}

// As Require, with the text made only when the property does not hold.
template <class MakeText>
void RequireThat(bool holds, MakeText make_text) {
  if (!holds) throw PropertyFailure(make_text());
}

// The bytes as a C string literal, for the text of a failure.
std::string Printable(std::string_view bytes);

}  // namespace velto::fuzz
