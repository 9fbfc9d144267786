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
  // Longer texts are folded eight bytes at a time: every byte of the plain
  // half against the letter-by-letter rule, at every place in a word.
  std::string all;
  std::string expected;
  for (int byte = 1; byte < 128; ++byte) {
    all += static_cast<char>(byte);
    expected +=
        static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
  }
  for (size_t shift = 0; shift < 8; ++shift) {
    const std::string text = std::string(shift, '@') + all + "\x90Z";
    EXPECT_EQ(FoldForFind(text), std::string(shift, '@') + expected + "ez")
        << shift;
  }
}

TEST(FindWordsTest, EveryWordMustStandInTheQuestion) {
  const std::vector<std::string> texts = {
      FoldForFind("The sun is a star."), FoldForFind("Ice is hot."),
      FoldForFind("L'\x82l\x8Ave lit.\nUn livre"), FoldForFind("Fish fly.")};
  const FoldedTexts folded(texts.begin(), texts.end());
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
