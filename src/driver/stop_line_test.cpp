#include "driver/stop_line.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// Control characters of a path reach standard error as "?", one per character, as names are
// shown: C0 bytes, DEL, the C1 controls in UTF-8 and a stray byte from 128 to 159. Other
// bytes, letters' case and UTF-8 text stay.
TEST(StopLine, ShowsControlCharactersAsQuestionMarks) {
  const RunStop stop{StopKind::RunError, RunError::FileNotFound, 0,
                     "caf\xc3\xa9\x1b[2J\x7f\xc2\x9b\x85/Files.bbs: listing not found"};
  EXPECT_EQ(StopLine(stop, Statement::OpenListing, {}),
            "velto: caf\xc3\xa9?[2J???"
            "/Files.bbs: listing not found\n");
}

TEST(StopLine, NamesWhatTheRunWasDoingWhenThePlaceKnewOnlyWhy) {
  const RunStop stop{StopKind::RunError, RunError::PermissionDenied, 0, {}, "lock\x07 violation"};
  EXPECT_EQ(StopLine(stop, Statement::ReadItem, {"FILES\x1b.BBS", "C:\\UPLOADS", "NEW.TXT"}),
            "velto: FILES?.BBS: lock? violation\n");
}

}  // namespace
}  // namespace velto
