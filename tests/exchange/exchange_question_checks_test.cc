// The checks at the edge of the bank: which UTF-8 texts a teacher could
// have typed, and their code page 437 bytes; which questions read from the
// bank any exchange file can carry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/exchange_question.h"

namespace talno {
namespace {

TEST(WhyNotTypeableTest, ConvertsTypeableTextsAndNamesWhatIsNot) {
  const struct {
    const char* utf8;
    std::optional<std::string> why;  // nullopt: typeable
    std::string cp437;               // when typeable
    // Counts characters replaced, not bytes written: two curly quotes and one ellipsis make 3,
    // although the ellipsis alone becomes three dots.
    int replaced;
  } cases[] = {
      {"", std::nullopt, "", 0},
      {"Caf\xC3\xA9 \xC2\xBD \xE2\x96\xA0", std::nullopt, "Caf\x82 \xAB \xFE",
       0},
      // Characters the code page lacks take their nearest form, counted.
      {"\xE2\x80\x99quoted\xE2\x80\x99\xE2\x80\xA6", std::nullopt,
       "'quoted'...", 3},
      {"a\xC0\xAF", "bytes that are not UTF-8", "", 0},         // overlong
      {"\xE0\x80\xAF", "bytes that are not UTF-8", "", 0},      // overlong
      {"\xED\xA0\x80", "bytes that are not UTF-8", "", 0},      // a surrogate
      {"\xF4\x90\x80\x80", "bytes that are not UTF-8", "", 0},  // > U+10FFFF
      {"\xF5\x80\x80\x80", "bytes that are not UTF-8", "", 0},
      {"\x80 stray", "bytes that are not UTF-8", "", 0},
      {"cut \xC3", "bytes that are not UTF-8", "", 0},
      {"cut \xE2\x82", "bytes that are not UTF-8", "", 0},
      {"\xC3\x28", "bytes that are not UTF-8", "", 0},
      {"a\rb", "a line break, which a question cannot hold (it is one line)",
       "", 0},
      {"a\x7F", "the control character U+007F, which cannot be typed", "", 0},
      {"a\xC2\x85", "the control character U+0085, which cannot be typed", "",
       0},
      {"\xF0\x9F\x98\x80",
       "the character \xF0\x9F\x98\x80 (U+1F600) is outside code page 437", "",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.utf8)));
    // The string starts out filled so that a conversion that appends to it, or leaves it alone for
    // the empty text, fails the comparison.
    std::string cp437 = "left over";
    int replaced = 0;
    const std::optional<std::string> why =
        WhyNotTypeable(c.utf8, cp437, &replaced);
    EXPECT_EQ(why, c.why);
    // After a refusal the converted text and the count are not compared, so this test lets
    // WhyNotTypeable leave anything in them.
    if (!c.why) {
      EXPECT_EQ(cp437, c.cp437);
      EXPECT_EQ(replaced, c.replaced);
    }
  }
}

// Neither argument is checked, since the cases need questions that break the rules, such as the
// answer d with three choices or a count of six.
ExchangeQuestion MultipleChoice(char answer, int count) {
  ExchangeQuestion question;
  question.kind = QuestionKind::kMultipleChoice;
  question.answer = answer;
  question.text = "Which?";
  for (int i = 0; i < count; ++i) question.choices.emplace_back("choice");
  return question;
}

// The kind is not set here: the cases rely on a new ExchangeQuestion being a true/false one, as T
// is expected to pass and a to be refused for not being T or F.
ExchangeQuestion TrueFalse(char answer, std::string text = "Is it?") {
  ExchangeQuestion question;
  question.answer = answer;
  question.text = std::move(text);
  return question;
}

// Bank lines another program wrote reach the writers only when every format
// can carry them.
TEST(WhyNotWritableTest, PassesWhatEveryFormatCanCarry) {
  // The control code goes into the last of three choices while the question's text stays plain, so
  // a check that reads only the text, or stops at an earlier choice, would miss it.
  ExchangeQuestion control_in_choice = MultipleChoice('a', 3);
  control_in_choice.choices[2] = "a\x7F";
  // The answers lie just outside the allowed letters on both sides: with three choices d is one
  // past c, and the backquote is the character directly before a. Bytes from 128 up have to pass
  // although they are negative where char is signed, so a plain comparison with 32 would wrongly
  // refuse the accented text.
  const struct {
    const char* what;
    ExchangeQuestion question;
    std::optional<std::string> why;
  } cases[] = {
      {"true", TrueFalse('T'), std::nullopt},
      {"false", TrueFalse('F'), std::nullopt},
      {"a lower-case answer", TrueFalse('t'), "its answer is not T or F"},
      {"a multiple-choice letter", TrueFalse('a'), "its answer is not T or F"},
      {"glyphs from 128 up", TrueFalse('T', "Caf\x82 \xFE"), std::nullopt},
      {"the end mark in the text", TrueFalse('T', "a\x1A"),
       "it holds the control code 26, which no exchange file can carry"},
      {"a line feed in the text", TrueFalse('T', "a\nb"),
       "it holds the control code 10, which no exchange file can carry"},
      {"DEL in a choice", control_in_choice,
       "it holds the control code 127, which no exchange file can carry"},
      {"three choices, the last right", MultipleChoice('c', 3), std::nullopt},
      {"five choices, the last right", MultipleChoice('e', 5), std::nullopt},
      {"the answer past the choices", MultipleChoice('d', 3),
       "its answer names none of its choices"},
      {"an answer before a", MultipleChoice('`', 4),
       "its answer names none of its choices"},
      {"an upper-case answer", MultipleChoice('A', 4),
       "its answer names none of its choices"},
      {"two choices", MultipleChoice('a', 2),
       "its choice count is not 3, 4 or 5"},
      {"six choices", MultipleChoice('a', 6),
       "its choice count is not 3, 4 or 5"},
  };
  // A mismatch does not end the loop, so one run reports every failing case, each under its
  // description.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WhyNotWritable(c.question), c.why);
  }
}

}  // namespace
}  // namespace talno
