#include "editor/find_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talno {
namespace {

TEST(FindWordsTest, FoldsCapitalsAndTheAccentedLettersOfCodePage437) {
  // Élève, Æsop, straße, Ñandú, çà, and bytes that are no letters.
  EXPECT_EQ(FoldForFind("\x90l\x8Ave"), "eleve");
  EXPECT_EQ(FoldForFind("\x92sop"), "aesop");
  EXPECT_EQ(FoldForFind("stra\xE1"
                        "e"),
            "strasse");
  EXPECT_EQ(FoldForFind("\xA5"
                        "and\xA3"),
            "nandu");
  EXPECT_EQ(FoldForFind("\x87\x85"), "ca");
  EXPECT_EQ(FoldForFind("\x9C 5 \xB3 \xE3"), "\x9C 5 \xB3 \xE3");
}

TEST(FindWordsTest, EveryWordMustStandInTheQuestion) {
  const std::vector<std::string> folded = {
      FoldForFind("The sun is a star."), FoldForFind("Ice is hot."),
      FoldForFind("L'\x82l\x8Ave lit.\nUn livre"), FoldForFind("Fish fly.")};
  struct Case {
    const char* line;
    int count;
    int next_after_first;  // from the first entry on, or -1
  };
  const Case cases[] = {
      {"is", 3, 1},       {"  IS   sun ", 1, 0},
      {"\x90LEVE", 1, 2}, {"eleve livre", 1, 2},
      {"lit. un", 1, 2},  {"lit.un", 0, -1},  // not across a choice
      {"", 0, -1},        {"moon", 0, -1},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> words = WordsToFind(c.line);
    const Found found = FindHolding(folded, 0, words);
    EXPECT_EQ(found.count, c.count) << c.line;
    EXPECT_EQ(found.next, c.next_after_first) << c.line;
  }
  // Wrapping: after the last, from the top; the selection itself comes last.
  EXPECT_EQ(FindHolding(folded, 3, WordsToFind("sun")).next, 0);
  EXPECT_EQ(FindHolding(folded, 0, WordsToFind("sun")).next, 0);
  EXPECT_EQ(FindHolding(folded, 1, WordsToFind("is")).next, 3);
  EXPECT_EQ(FindHolding(folded, 3, WordsToFind("is")).next, 0);
}

}  // namespace
}  // namespace talno
