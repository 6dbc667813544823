#include "reconcile/listed_names.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

// The first word ends at the first blank or tab wherever it stands: in a whole word of eight,
// in the overlapping last word, in the bytes after the words, or nowhere.
TEST(FirstWordLengthTest, EndsAtTheFirstBlankOrTabInEveryPlace) {
  for (std::size_t size = 0; size <= 20; ++size) {
    EXPECT_EQ(FirstWordLength(std::string(size, 'x')), size) << size;
    for (std::size_t place = 0; place < size; ++place) {
      for (const char end : {' ', '\t'}) {
        std::string text(size, 'x');
        text[place] = end;
        EXPECT_EQ(FirstWordLength(text), place) << size << " " << place;
        // A second one behind the first changes nothing.
        if (place + 1 < size) {
          text[size - 1] = end == ' ' ? '\t' : ' ';
          EXPECT_EQ(FirstWordLength(text), place) << size << " " << place;
        }
      }
    }
  }
  // Bytes next to a blank's or a tab's value are no word's end.
  EXPECT_EQ(FirstWordLength("\x08\x0a\x1f\x21\xa0\x89\xff.ZIP 1"), 11u);
}

}  // namespace
}  // namespace velto
