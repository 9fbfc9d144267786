// GIFT read into the bank and written out of it: each form a teacher writes
// by hand, each form the bank cannot hold, and the escapes both ways.
#include "exchange/gift_format.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/exchange_test.h"
#include "support/temp_folder.h"

namespace talno::testing {
namespace {

// Stands in the expected bank for a file that is not there. It differs from the empty string so
// that a file created without lines and a file not created compare unequal: ChoiceBank expects
// both kinds side by side.
constexpr char kNone[] = "(none)";

// One input with its expected outcome. An empty refusal is what marks a case as accepted, so a
// refused case must give its reason; its bank is then not looked at, which is why those cases pass
// {} there.
struct GiftCase {
  const char* name;
  std::string gift;
  // Accepted: the bank files after adding the question to an empty folder
  // (tfquest.dat, mcquest.dat, mcchoice.001 to .003).
  std::array<std::string, 5> bank = {kNone, kNone, kNone, kNone, kNone};
  // Refused: "line: reason".
  std::string refusal{};
};

// PrintToStringParamName builds the test's suffix through this operator, so a case's name has to
// be unique in its list and made of letters, digits and underscores. It stands in the namespace of
// GiftCase, where googletest's printer finds it by argument lookup.
std::ostream& operator<<(std::ostream& out, const GiftCase& c) {
  return out << c.name;
}

// The bank of one true/false question: TrueFalseBank("F Q") expects "F Q\r\n" in tfquest.dat and
// the four multiple-choice files not created at all.
std::array<std::string, 5> TrueFalseBank(const std::string& line) {
  return {line + "\r\n", kNone, kNone, kNone, kNone};
}
// A multiple-choice bank of one question; the other choice files empty.
std::array<std::string, 5> ChoiceBank(const std::string& line,
                                      const std::vector<std::string>& choices) {
  // The line holds the number of choices, the letter of the right one and the text, as in "3 a
  // Which is even?". The three choice files are expected to exist even if nothing goes into them.
  std::array<std::string, 5> bank = {kNone, line + "\r\n", "", "", ""};
  for (const std::string& choice : choices) {
    // The number of choices picks the file: 3 go to bank[2] (mcchoice.001), 4 to bank[3], 5 to
    // bank[4]. All choices of a question land in the same file, one to a line. Fewer than 3 would
    // land in a wrong entry and 6 past the end of the array, so the caller must pass 3 to 5.
    bank[choices.size() - 1] += choice + "\r\n";
  }
  return bank;
}

// The two sides of the length limit: 126 characters are taken, 127 refused, for a question's text
// and, in the refused cases, for a choice too.
const std::string k126(126, 'x');
const std::string k127(127, 'x');

// The instantiations below run as Accepted/GiftReadTest and Refused/GiftReadTest. The plain TESTs
// further down that share the suite name form a suite of their own, without this fixture and its
// bank folder.
class GiftReadTest : public ExchangeTest,
                     public ::testing::WithParamInterface<GiftCase> {};

// Each case holds one question, so it must come out either as one question with no refusal or as
// one refusal with no question. An accepted one is added to the bank and all five files are
// compared, which also catches a write to a file that should have stayed untouched.
TEST_P(GiftReadTest, AddsOrRefusesTheQuestion) {
  const GiftCase& c = GetParam();
  const ParsedQuestions parsed = ParseGift(c.gift);
  if (c.refusal.empty()) {
    // The reason is read only when the assertion fails, and then there is at least one refusal, so
    // the index holds.
    ASSERT_TRUE(parsed.refusals.empty()) << parsed.refusals[0].reason;
    ASSERT_EQ(parsed.questions.size(), 1u);
    Add(parsed.questions);
    EXPECT_EQ(BankFiles(), c.bank);
  } else {
    EXPECT_TRUE(parsed.questions.empty());
    ASSERT_EQ(parsed.refusals.size(), 1u);
    EXPECT_EQ(std::to_string(parsed.refusals[0].line) + ": " +
                  parsed.refusals[0].reason,
              c.refusal);
  }
}

// Some results need a second look. In WeightedChoices the mark %100% makes a ~ choice the right
// one, so the answer is a. In ExportNameKeepsEdgeBlanks the name MC 4 has the form WriteGift
// gives, so one blank at each edge counts as a separator and the rest is text: three blanks before
// "two" leave two, "a" and two blanks leave "a ", and "~ " leaves an empty choice. In the HTML
// case tags go and known entities are decoded, while &unknown; stays as written.
INSTANTIATE_TEST_SUITE_P(
    Accepted, GiftReadTest,
    ::testing::Values(
        GiftCase{"TrueWord", "::Q1:: The sun is a star. {TRUE}",
                 TrueFalseBank("T The sun is a star.")},
        GiftCase{"FalseLetter", "Ice is hot.{F}",
                 TrueFalseBank("F Ice is hot.")},
        GiftCase{"LowerCaseTrue", "Water is wet. { t }",
                 TrueFalseBank("T Water is wet.")},
        GiftCase{"FalseWordWithFeedback",
                 "Fish fly. {FALSE#They swim.#Right, they swim.}",
                 TrueFalseBank("F Fish fly.")},
        GiftCase{"EmptyText", "::TF 9:: {T}", TrueFalseBank("T ")},
        GiftCase{"ChoicesOnOneLine", "Which is even? {=2 ~3 ~5}",
                 ChoiceBank("3 a Which is even?", {"2", "3", "5"})},
        GiftCase{"RightChoiceInTheMiddle",
                 "Which planet is red? {~Venus ~Earth =Mars ~Jupiter}",
                 ChoiceBank("4 c Which planet is red?",
                            {"Venus", "Earth", "Mars", "Jupiter"})},
        GiftCase{
            "ChoicesOnLinesWithFeedbackAndAComment",
            "// a comment before\n"
            "::Primes:: Which is a prime?\n"
            "{\n"
            "  ~4 # even\n"
            "// a comment inside\n"
            "  ~6\n"
            "  =7 # yes\n"
            "  ~8\n"
            "  ~9 ####General feedback\n"
            "}\n",
            ChoiceBank("5 c Which is a prime?", {"4", "6", "7", "8", "9"})},
        GiftCase{"WeightedChoices", "Pick one {~%100%right ~%0%wrong ~other}",
                 ChoiceBank("3 a Pick one", {"right", "wrong", "other"})},
        GiftCase{"TextOverTwoLines", "The first line\n  and the second {T}",
                 TrueFalseBank("T The first line and the second")},
        GiftCase{"CategoryLineDropped", "$CATEGORY: $course$/Physics\n\nQ {F}",
                 TrueFalseBank("F Q")},
        GiftCase{"PlainTextFormat", "::n::[plain] Q {T}", TrueFalseBank("T Q")},
        GiftCase{"HtmlAsALearningPlatformWritesIt",
                 "// question: 17  name: Q\n"
                 "::Q::[html]<p>Is 1 &lt; 2 &amp;&amp; caf&#233;\n"
                 "<b>hot</b>?</p>{\n"
                 "\t=<p>Yes&nbsp;it is</p>\n"
                 "\t~%-50%No &unknown;\n"
                 "\t~<i>Maybe</i>\n"
                 "}",
                 ChoiceBank("3 a Is 1 < 2 && caf\x82 hot?",
                            {"Yes it is", "No &unknown;", "Maybe"})},
        GiftCase{"EscapedCharacters", "1 \\= 1 \\: \\{yes\\} \\~ \\# \\\\ {T}",
                 TrueFalseBank("T 1 = 1 : {yes} ~ # \\")},
        GiftCase{"ExportNameKeepsEdgeBlanks",
                 "::MC 4::   two before, one after  {=a  ~ ~c}",
                 ChoiceBank("3 a   two before, one after ", {"a ", "", "c"})},
        GiftCase{"AccentedLetters", "Él está aquí, ¿no? {T}",
                 TrueFalseBank("T \x90l est\xa0 aqu\xa1, \xa8no?")},
        GiftCase{"ByteOrderMarkAndCrLf", "\xEF\xBB\xBFQ {T}\r\n\r\n",
                 TrueFalseBank("T Q")},
        GiftCase{"TextOf126Characters", k126 + " {T}",
                 TrueFalseBank("T " + k126)}),
    ::testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(
    Refused, GiftReadTest,
    ::testing::Values(
        GiftCase{"ShortAnswer",
                 "\n\nCapital of France? {=Paris =paris}",
                 {},
                 "3: a short-answer question, which the bank cannot hold"},
        GiftCase{"Matching",
                 "Match {=cat -> meow =dog -> woof =cow -> moo}",
                 {},
                 "1: a matching question, which the bank cannot hold"},
        GiftCase{"Numerical",
                 "Pi? {#3.14:0.01}",
                 {},
                 "1: a numerical question, which the bank cannot hold"},
        GiftCase{"Essay",
                 "Write about summer. {}",
                 {},
                 "1: an essay question, which the bank cannot hold"},
        GiftCase{"MissingWord",
                 "Paris is {=the ~a ~an} capital.",
                 {},
                 "1: text after the answers: a missing-word question, which "
                 "the bank cannot hold"},
        GiftCase{"Description",
                 "Read the text below.",
                 {},
                 "1: no answers in { }: a description, not a question"},
        GiftCase{"TwoChoices",
                 "Q {=yes ~no}",
                 {},
                 "1: 2 choices; a question has 3 to 5"},
        GiftCase{"SixChoices",
                 "Q {=1 ~2 ~3 ~4 ~5 ~6}",
                 {},
                 "1: 6 choices; a question has 3 to 5"},
        GiftCase{"NoRightChoice",
                 "Q {~1 ~2 ~3}",
                 {},
                 "1: no right answers; a question has exactly one"},
        GiftCase{"TwoRightChoices",
                 "Q {=1 =2 ~3}",
                 {},
                 "1: 2 right answers; a question has exactly one"},
        GiftCase{"PartlyRightChoices",
                 "Q {~%50%1 ~%50%2 ~%-100%3}",
                 {},
                 "1: an answer worth 50%: partial credit, which the bank "
                 "cannot hold (one right answer, the others wrong)"},
        GiftCase{"OnePartlyRightBesideTheRightOne",
                 "Q {\n=Right\n~%33.3%Nearly\n~Wrong\n}",
                 {},
                 "3: an answer worth 33.3%: partial credit, which the bank "
                 "cannot hold (one right answer, the others wrong)"},
        GiftCase{"TextOf127Characters",
                 "// long\n" + k127 + " {T}",
                 {},
                 "2: the question is 127 characters long; at most 126 can be "
                 "typed"},
        GiftCase{"ChoiceOf127Characters",
                 "Q {\n=a\n~" + k127 + "\n~c}",
                 {},
                 "3: choice b is 127 characters long; at most 126 can be "
                 "typed"},
        GiftCase{"OutsideCodePage437",
                 "Is 中 a character? {T}",
                 {},
                 "1: the question: the character 中 (U+4E2D) is outside code "
                 "page 437"},
        GiftCase{"EscapedLineBreak",
                 "One\\nTwo {T}",
                 {},
                 "1: the question: a line break, which a question cannot "
                 "hold (it is one line)"},
        GiftCase{"Tab",
                 "Q {=a\t1 ~b ~c}",
                 {},
                 "1: choice a: the control character U+0009, which cannot be "
                 "typed"},
        GiftCase{"NotUtf8",
                 "Caf\xE9 {T}",
                 {},
                 "1: the question: bytes that are not UTF-8"},
        GiftCase{"AnswersNotClosed",
                 "Q {=a ~b ~c",
                 {},
                 "1: the answers are not closed with }"},
        GiftCase{"NameNotClosed",
                 "::Q1 Q {T}",
                 {},
                 "1: the name is not closed with ::"}),
    ::testing::PrintToStringParamName());

TEST(GiftFileTest, QuestionsInFileOrderWithRefusalsBetween) {
  const ParsedQuestions parsed = ParseGift(
      "A {T}\n"
      "\n"
      "B {=x}\n"
      "\n\n"
      "C {~1 =2 ~3}\n"
      "D {F}\n");  // no blank line: C and D are one block, refused
  ASSERT_EQ(parsed.questions.size(), 1u);
  EXPECT_EQ(parsed.questions[0].text, "A");
  EXPECT_EQ(parsed.questions[0].line, 1);
  ASSERT_EQ(parsed.refusals.size(), 2u);
  EXPECT_EQ(parsed.refusals[0].line, 3);
  EXPECT_EQ(parsed.refusals[1].line, 6);
}

TEST(GiftWriteTest, NamesAnswersAndEscapes) {
  std::vector<ExchangeQuestion> questions(2);
  // The backslash is doubled once for C++ and once more by the escaping: the text ends in \o/ and
  // the GIFT below holds \\o/, spelled with four backslashes in the literal.
  questions[0] = {
      QuestionKind::kTrueFalse, 'F', "2 = 3: {really} ~ #1 \\o/", {}, 12};
  questions[1] = {
      QuestionKind::kMultipleChoice, 'b', "Caf\x82?", {"a=b", "~", ""}, 7};
  // The names come from the kind and the bank line: 12 gives TF 12 and 7 gives MC 7. The blank
  // line between the questions has to be written, since ParseGift would otherwise take both as one
  // block and refuse it.
  const std::string gift = WriteGift(questions);
  EXPECT_EQ(gift,
            "::TF 12:: 2 \\= 3\\: \\{really\\} \\~ \\#1 \\\\o/ {F}\n"
            "\n"
            "::MC 7:: Café? {~a\\=b =\\~ ~}\n");
  // And back: the same texts, byte for byte.
  const ParsedQuestions parsed = ParseGift(gift);
  ASSERT_TRUE(parsed.refusals.empty()) << parsed.refusals[0].reason;
  ASSERT_EQ(parsed.questions.size(), 2u);
  // The bank lines are left out of the comparison: 12 and 7 went into the names, while ParseGift
  // numbers questions by their place in the GIFT text. The empty third choice comes back too,
  // although nothing stands between its ~ and the closing brace.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(parsed.questions[i].kind, questions[i].kind);
    EXPECT_EQ(parsed.questions[i].answer, questions[i].answer);
    EXPECT_EQ(parsed.questions[i].text, questions[i].text);
    EXPECT_EQ(parsed.questions[i].choices, questions[i].choices);
  }
}

// Escapes, marks and feedback found wherever they stand in an answer list
// (the list is searched sixteen bytes at a time): each special character at
// every place of a choice, round trip, and feedback cut off after choices
// of every length.
TEST(GiftReadTest, AnswerListsSplitAtEveryPlace) {
  // Forty-one neighbouring places cover every position within a sixteen-byte step at least twice,
  // wherever in the written text the choice happens to begin.
  for (size_t at = 0; at <= 40; ++at) {
    for (const char special : {'=', '~', '#', '\\', '{', '}', ':'}) {
      // The special character is the last of the choice, after as many x as its place says: at 2
      // with ~ gives "xx~". Left without its escape, = or ~ would open another choice and # would
      // start feedback, so the comparison of the choices would fail.
      std::string first(at + 1, 'x');
      first[at] = special;
      std::vector<ExchangeQuestion> questions(1);
      questions[0] = {
          QuestionKind::kMultipleChoice, 'b', "Q", {first, "y", "z"}, 1};
      const ParsedQuestions parsed = ParseGift(WriteGift(questions));
      ASSERT_TRUE(parsed.refusals.empty()) << parsed.refusals[0].reason;
      ASSERT_EQ(parsed.questions.size(), 1u);
      EXPECT_EQ(parsed.questions[0].choices, questions[0].choices)
          << special << " at " << at;
      EXPECT_EQ(parsed.questions[0].answer, 'b');
    }
    // For a pad of two the input is "Q {=app#well done ~bpp ~c}", which must give "app", "bpp" and
    // "c". Feedback runs from # to the next choice's mark and is dropped, and the blank before ~c
    // does not join choice b.
    const std::string pad(at, 'p');
    std::string gift = "Q {=a";
    gift += pad;
    gift += "#well done ~b";
    gift += pad;
    gift += " ~c}";
    const ParsedQuestions parsed = ParseGift(gift);
    // Stops before the index below if the question was refused.
    ASSERT_EQ(parsed.questions.size(), 1u) << at;
    EXPECT_EQ(parsed.questions[0].choices,
              (std::vector<std::string>{"a" + pad, "b" + pad, "c"}))
        << at;
  }
}

// What other GIFT readers refuse or read otherwise, and what they read as
// written; the choices are b, c and d of "x", "y", "z" with one replaced.
TEST(GiftWriteTest, LeavesOutWhatOtherReadersMisread) {
  // A format mark such as [html] counts only at the start of a text or choice, blanks before it
  // allowed, and only for the known names: [b] passes. Something between two percent signs at the
  // start of a choice would be read as a weight; a single sign is plain text, and a question's own
  // text has no weights, so "%50% Q" passes.
  const struct {
    const char* text;
    const char* choice;
    bool held;
  } cases[] = {
      {"Q", "", false},          {"Q", "  ", false},
      {"[html] Q", "x", false},  {" [markdown]Q", "x", false},
      {"[plain]", "x", false},   {"[moodle] Q", "x", false},
      {"Q", "%50% half", false}, {"Q", " %x%", false},
      {"Q", "[html]x", false},   {"Q", "50%", true},
      {"Q", "% alone", true},    {"[b] Q", "x", true},
      {"%50% Q", "x", true},     {"", "x", true},
      {"Q", " x ", true},        {"a [html] b", "c [plain]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.choice);
    // The case's choice stands as choice b, between two harmless ones and with a as the answer, so
    // a reason can come only from the text or from that choice.
    const ExchangeQuestion question{
        QuestionKind::kMultipleChoice, 'a', c.text, {"a", c.choice, "z"}, 3};
    // WhyGiftCannotHold gives a reason or nothing; nothing means that the question can be written.
    EXPECT_EQ(!WhyGiftCannotHold(question).has_value(), c.held);
  }
  const ExchangeQuestion empty{
      QuestionKind::kMultipleChoice, 'a', "Q", {"a", "", "z"}, 3};
  EXPECT_EQ(WhyGiftCannotHold(empty),
            "its choice b is empty, which GIFT cannot hold (an answer has a "
            "text)");
}

// A weight's decimal point is a point in every locale: where the comma is
// the decimal mark, %0.5% is still half a percent (partial credit).
TEST(GiftReadTest, WeightsReadTheSameInADecimalCommaLocale) {
  // The locale is built in a temporary folder so that the test does not depend on what the system
  // has installed. Without localedef or its de_DE source the test is skipped instead of failing.
  TempFolder folder;
  const std::string locales = folder.path() + "/locales";
  const std::string make = "localedef -i de_DE -f UTF-8 '" + locales +
                           "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(("mkdir -p '" + locales + "' && " + make).c_str()) != 0) {
    GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 here";
  }
  // LOCPATH tells the C library where to look for locales, so it must be set before setlocale asks
  // for this one.
  ASSERT_EQ(::setenv("LOCPATH", locales.c_str(), 1), 0);
  const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  ASSERT_NE(set, nullptr);
  // A conversion that followed the locale would stop at the point and read 0. The first choice
  // would then be plainly wrong, b the one right answer, and the question accepted, so the refusal
  // is what proves the point was read.
  const ParsedQuestions parsed = ParseGift("Q {~%0.5%a =b ~c}\n");
  // Locale and environment belong to the whole process. They are put back before the results are
  // asserted, because a failing ASSERT leaves the test at once and later tests would run with the
  // decimal comma.
  EXPECT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
  EXPECT_EQ(::unsetenv("LOCPATH"), 0);
  ASSERT_EQ(parsed.refusals.size(), 1u);
  EXPECT_EQ(parsed.refusals[0].reason,
            "an answer worth 0.5%: partial credit, which the bank cannot "
            "hold (one right answer, the others wrong)");
}

}  // namespace
}  // namespace talno::testing
