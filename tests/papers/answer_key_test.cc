// The answer key: the bytes of answer.dat, the three forms of the offer and
// the two forms of the printed answer list.
#include "papers/answer_key.h"

#include <ostream>
#include <string>
#include <string_view>

#include "support/screen_test.h"

namespace talno::testing {
namespace {

const std::string kHeading =
    "  \r\n  \r\n  \r\n    THE ANSWER(S) FOR THIS TEST: \r\n  \r\n  \r\n";

class AnswerKeyTest : public ScreenTest {
 protected:
  // Starts the key, records each character of `answers`, then runs `then`
  // on the open key and closes it.
  RunResult RunKey(std::string_view answers,
                   void (*then)(AnswerKey& key) = nullptr) {
    return Run([&](Machine& m) {
      AnswerKey key(m);
      StartAnswerKey(key);
      for (char answer : answers) RecordAnswer(key, answer);
      if (then != nullptr) then(key);
      CloseAnswerKey(key);
    });
  }
};

TEST_F(AnswerKeyTest, RecordsOneLinePerAnswer) {
  EXPECT_EQ(RunKey("TFT").outcome, Outcome::kReturned);
  EXPECT_EQ(ToHex(folder_.Read("answer.dat")),
            ToHex(Hex("54 0D 0A 46 0D 0A 54 0D 0A")));
}

TEST_F(AnswerKeyTest, StartEmptiesTheKeyOfTheTestBefore) {
  folder_.Write("answer.dat", "a\r\nb\r\nc\r\n");
  RunKey("F");
  EXPECT_EQ(folder_.Read("answer.dat"), "F\r\n");
  RunKey("");
  EXPECT_TRUE(folder_.Exists("answer.dat"));
  EXPECT_EQ(folder_.Read("answer.dat"), "");
}

TEST_F(AnswerKeyTest, SaveMakesTheLinesReadableBeforeTheKeyIsClosed) {
  std::string on_disk;
  Run([&](Machine& m) {
    AnswerKey key(m);
    StartAnswerKey(key);
    RecordAnswer(key, 'c');
    RecordAnswer(key, 'e');
    SaveAnswerKey(key);
    on_disk = folder_.Read("answer.dat");
    CloseAnswerKey(key);
  });
  EXPECT_EQ(on_disk, "c\r\ne\r\n");
}

// A line end or a character 26 in the key would break its lines or cut the
// list short; such answers are kept as a question mark.
TEST_F(AnswerKeyTest, ControlCharactersAreRecordedAsQuestionMarks) {
  RunKey(
      std::string_view("a\x1A\r\n\0\x7F"
                       "b",
                       7));
  EXPECT_EQ(folder_.Read("answer.dat"), "a\r\n?\r\n?\r\n?\r\n?\r\n?\r\nb\r\n");
}

TEST_F(AnswerKeyTest, CharactersAboveAsciiAreKeptAsStored) {
  RunKey("\x84");
  EXPECT_EQ(ToHex(folder_.Read("answer.dat")), ToHex(Hex("84 0D 0A")));
}

TEST_F(AnswerKeyTest, NumberedListCountsTheLines) {
  RunKey("TFTFTFTFTFT",
         [](AnswerKey& key) { PrintAnswerList(key, ListForm::kNumbered); });
  EXPECT_EQ(printer_.bytes, kHeading +
                                "1,  T\r\n2,  F\r\n3,  T\r\n4,  F\r\n5,  T\r\n"
                                "6,  F\r\n7,  T\r\n8,  F\r\n9,  T\r\n10,  F\r\n"
                                "11,  T\r\n");
  // Reading the key for the list leaves it unchanged.
  EXPECT_EQ(folder_.Read("answer.dat").size(), 33u);
}

TEST_F(AnswerKeyTest, UnnumberedListHasOnlyTheAnswers) {
  RunKey("bea",
         [](AnswerKey& key) { PrintAnswerList(key, ListForm::kUnnumbered); });
  EXPECT_EQ(printer_.bytes, kHeading + "   b\r\n   e\r\n   a\r\n");
}

TEST_F(AnswerKeyTest, EmptyKeyPrintsTheHeadingAlone) {
  RunKey("", [](AnswerKey& key) { PrintAnswerList(key, ListForm::kNumbered); });
  EXPECT_EQ(printer_.bytes, kHeading);
}

// The list takes the first character of each line and stops at a line that
// begins with the end-of-file character.
TEST_F(AnswerKeyTest, ListReadsFirstCharactersUpToAnEndOfFileMark) {
  RunKey("", [](AnswerKey& key) {
    key.file.Write(
        "Tx\r\nFalse\r\n\x1A"
        "e\r\nT\r\n");
    PrintAnswerList(key, ListForm::kNumbered);
  });
  EXPECT_EQ(printer_.bytes, kHeading + "1,  T\r\n2,  F\r\n");
}

TEST_F(AnswerKeyTest, PrinterFailingDuringTheListIsARuntimeError) {
  printer_.offline = true;
  const RunResult result = RunKey(
      "T", [](AnswerKey& key) { PrintAnswerList(key, ListForm::kNumbered); });
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, 160);
  EXPECT_EQ(printer_.bytes, "");
}

struct OfferCase {
  const char* name;
  OfferForm form;
  std::string key;
  std::vector<std::string> rows;  // from row 1
  int colour;                     // of the offer's rows
  std::string printed;            // after the heading, or "" for nothing
};
void PrintTo(const OfferCase& c, std::ostream* out) { *out << c.name; }

const std::string kLine1 =
    "If you want to print out the answer(s) of this test, please insert";
const std::string kLine2 = "printer paper(if necessary) and press \"P\".";
const std::string kHyphens(66, '-');

const OfferCase kOfferCases[] = {
    {"FastTrueFalseP",
     OfferForm::kFastTrueFalse,
     "P",
     {" ", kLine1, kLine2},
     3,
     "1,  T\r\n2,  F\r\n"},
    {"FastTrueFalseOther",
     OfferForm::kFastTrueFalse,
     "x",
     {" ", kLine1, kLine2},
     3,
     ""},
    {"FastMultipleChoiceP",
     OfferForm::kFastMultipleChoice,
     "p",
     {kLine1, kLine2},
     8,
     "1,  T\r\n2,  F\r\n"},
    {"FastMultipleChoiceEnter",
     OfferForm::kFastMultipleChoice,
     "\r",
     {kLine1, kLine2},
     8,
     ""},
    {"InteractiveP",
     OfferForm::kInteractive,
     "p",
     {kHyphens, kLine1, kLine2, kHyphens},
     8,
     "   T\r\n   F\r\n"},
    {"InteractiveQ",
     OfferForm::kInteractive,
     "q",
     {kHyphens, kLine1, kLine2, kHyphens},
     8,
     ""},
};

class OfferTest : public AnswerKeyTest,
                  public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferTest, ShowsItsFormAndPrintsOnlyOnP) {
  const OfferCase& c = GetParam();
  Type(c.key);
  // On the console as the generators leave it.
  const RunResult result = RunAsFromMenu(
      [&](Machine& m) {
        AnswerKey key(m);
        StartAnswerKey(key);
        RecordAnswer(key, 'T');
        RecordAnswer(key, 'F');
        OfferAnswerList(key, c.form);
        CloseAnswerKey(key);
      },
      MenuConsole::kCleared);
  EXPECT_EQ(result.outcome, Outcome::kReturned);
  for (size_t i = 0; i < c.rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    EXPECT_TRUE(RowIs(row, c.rows[i]));
    EXPECT_TRUE(
        ColoursAre(row, 1, static_cast<int>(c.rows[i].size()), c.colour, 7));
  }
  EXPECT_TRUE(RowIs(static_cast<int>(c.rows.size()) + 1, ""));
  EXPECT_TRUE(CursorAt(1, static_cast<int>(c.rows.size()) + 1));
  EXPECT_EQ(printer_.bytes, c.printed.empty() ? "" : kHeading + c.printed);
  EXPECT_EQ(folder_.Read("answer.dat"), "T\r\nF\r\n");
}

INSTANTIATE_TEST_SUITE_P(Forms, OfferTest, ::testing::ValuesIn(kOfferCases),
                         [](const auto& param_info) {
                           return param_info.param.name;
                         });

}  // namespace
}  // namespace talno::testing
