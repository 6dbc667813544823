#pragma once
// The one form of what a line on standard error says of a failure (ProgramLine puts the
// program's name in front): what failed, then why ("/srv/bbs/NEW.TXT: report: access
// denied"), and for a refusal by a rule of this system the word "refused" between them.

#include <string>
#include <string_view>

namespace velto {

// "SUBJECT: WHY": `subject` is a path as typed or what the run was working on.
inline std::string FailureText(std::string_view subject, std::string_view why) {
  std::string text(subject);
  text += ": ";
  text += why;
  return text;
}

// A refusal by a rule of this system: "SUBJECT: refused: WHY", or, with the `role` the file
// was refused as, "SUBJECT: refused as ROLE: WHY".
inline std::string RefusedText(std::string_view subject, std::string_view why,
                               std::string_view role = {}) {
  std::string refused = "refused";
  if (!role.empty()) {
    refused += " as ";
    refused += role;
  }
  return FailureText(subject, FailureText(refused, why));
}

}  // namespace velto
