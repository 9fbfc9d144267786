// The multiple-choice entry screen: the count, question, answer and choice
// prompts, and the four bank files with their choice groups. The parts it
// shares with the true/false screen are tested there.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/entry_screens.h"
#include "support/bank_bytes.h"
#include "support/faulty_file_host.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

// Foreground and background numbers as ColoursAre takes them, after the row and the first and last
// column. Two more colours, 6 and 1, are written as bare numbers where the entry screen's heading
// and rule are checked.
constexpr int kCyan = 3, kGrey = 7, kYellow = 14;

// The position in this list matters as well as the name: ExpectBank compares the file named at an
// index with bank.Bytes of the same index, and WithOpenLastLines takes index 0 as the questions
// and 1 to 3 as the choice groups.
constexpr auto& kBankFiles = MultipleChoiceBankBytes::kFileNames;
const char* const kScratchFiles[] = {"mctem.dat", "mctemc1.dat", "mctemc2.dat",
                                     "mctemc3.dat"};

// The five leading blanks and the 67 characters after them end at column 72, which is why the
// colour check on row 3 runs from column 6 to column 72.
const char kCountPrompt[] =
    "     How many choices do you want to provide in this question? ( 3 - 5 )";
// The longest prompts, such as the second, have 25 characters, so 26 leaves just enough room for
// the closing zero. A longer wording needs a larger second dimension.
const char kChoicePrompts[5][26] = {
    " Enter the first choice:", " Enter the second choice:",
    " Enter the third choice:", " Enter the fourth choice:",
    " Enter the fifth choice:"};

// A bank as stored: question i has counts[i - 1] choices, answer "a", the
// text "Question i" and the choices "Choice i.1" and so on.
using Bank = MultipleChoiceBankBytes;

// The place in `counts` is the question's number and the value is its number of choices.
// BankOf({4, 3}) gives question 1 four choices, "Choice 1.1" to "Choice 1.4", and question 2
// three, "Choice 2.1" to "Choice 2.3". Numbering the choices by question makes a choice stored
// under the wrong question visible in the bytes.
Bank BankOf(const std::vector<int>& counts) {
  std::vector<StoredQuestion> questions;
  for (size_t i = 1; i <= counts.size(); ++i) {
    StoredQuestion& question = questions.emplace_back();
    question.choice_count = counts[i - 1];
    question.answer = 'a';
    question.text = "Question " + std::to_string(i);
    for (int k = 1; k <= question.choice_count; ++k) {
      question.choices.push_back("Choice " + std::to_string(i) + "." +
                                 std::to_string(k));
    }
  }
  return BankBytes(questions);
}

// Tests look at a moment in the middle of a visit by running out of keys there: the run then ends
// with kWaitingForKey and the screen and files can be examined. To go further they run again from
// the start with a longer key string, so each string has to hold the whole visit, not just the new
// keys.
class EntryMultipleChoiceTest : public ScreenTest {
 protected:
  // Types `keys` and runs the screen from its start, as MultipleChoiceMenu
  // leaves the console: cyan on grey. The files stay as earlier runs left
  // them.
  RunResult RunEntry(std::string_view keys) {
    Type(keys);
    return RunAsFromMenu(EnterMultipleChoiceQuestions);
  }

  void WriteBank(const Bank& bank) { bank.WriteTo(folder_); }

  // Compares whole files, so a lost line end, an extra line or a choice in the wrong group fails.
  // The checks don't stop at the first difference, and each names its file.
  void ExpectBank(const Bank& bank) {
    for (int file = 0; file < 4; ++file) {
      EXPECT_EQ(folder_.Read(kBankFiles[file]), bank.Bytes(file))
          << kBankFiles[file];
    }
  }
};

// The old bank has a question of each count, so all three choice files hold lines before the
// visit. The upper-case "Y" starts over, and only the new four-choice question may be left
// afterwards.
TEST_F(EntryMultipleChoiceTest, SavesOneQuestionAfterStartingOver) {
  WriteBank(BankOf({3, 4, 5}));
  const RunResult result = RunEntry(
      "Y"
      "4"
      "Which planet is red?\r"
      "C"
      "Venus\rEarth\rMars\rJupiter\r"
      "y"
      "q");
  EXPECT_EQ(result.outcome, Outcome::kReturned);
  // Written as bytes to pin the exact line: the count, a blank, the answer, a blank, the text and
  // CR LF. The answer was typed as "C" and is stored in lower case.
  EXPECT_EQ(folder_.Read("mcquest.dat"),
            Hex("34 20 63 20 57 68 69 63 68 20 70 6C 61 6E 65 74 20 69 73 20 "
                "72 65 64 3F 0D 0A"));
  EXPECT_EQ(folder_.Read("mcchoice.002"),
            "Venus\r\nEarth\r\nMars\r\nJupiter\r\n");
  // Four choices belong to mcchoice.002, so the other two groups must be empty here. Lines left in
  // them would be the old bank's choices with no question to go with them.
  EXPECT_EQ(folder_.Read("mcchoice.001"), "");
  EXPECT_EQ(folder_.Read("mcchoice.003"), "");
  // The scratch files keep the last question; only its count's choice
  // file holds lines.
  EXPECT_EQ(folder_.Read("mctem.dat"), "4 c Which planet is red?\r\n");
  EXPECT_EQ(folder_.Read("mctemc1.dat"), "");
  EXPECT_EQ(folder_.Read("mctemc2.dat"),
            "Venus\r\nEarth\r\nMars\r\nJupiter\r\n");
  EXPECT_EQ(folder_.Read("mctemc3.dat"), "");
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(RowIs(row, ""));
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(EntryMultipleChoiceTest, ShowsTheOverwritePageFirst) {
  EXPECT_EQ(RunEntry("").outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(1,
                    "    If you want to overwrite the data that you entered "
                    "last time, or if"));
  EXPECT_TRUE(RowIs(13, "    " + std::string(69, '=') + " "));
  // CursorAt takes the column first and then the row, the other way round from RowIs and
  // ColoursAre. Here the cursor is at the start of row 14, just below the page's last line.
  EXPECT_TRUE(CursorAt(1, 14));
  // Showing the page must not create anything: the files come only once the question about
  // overwriting is answered.
  for (const char* name : kBankFiles) EXPECT_FALSE(folder_.Exists(name));
}

TEST_F(EntryMultipleChoiceTest, AsksForTheCountAndIgnoresOtherKeys) {
  EXPECT_EQ(RunEntry("y").outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(3, kCountPrompt));
  EXPECT_TRUE(ColoursAre(3, 6, 72, kCyan, kGrey));
  for (int row = 1; row <= 25; ++row) {
    if (row != 3) {
      EXPECT_TRUE(RowIs(row, ""));
    }
  }
  EXPECT_TRUE(CursorAt(1, 4));
  // Starting over created the bank files and the scratch files.
  for (const char* name : kBankFiles) EXPECT_EQ(folder_.Read(name), "");
  for (const char* name : kScratchFiles) EXPECT_EQ(folder_.Read(name), "");

  // The refused keys pile up, so the last run types "y" and all seven of them. Every run has to
  // end on the same screen as "y" alone, which shows that no refused key leaves a trace for the
  // next one.
  std::string keys = "y";
  // 2 and 6 are the nearest digits outside the range of 3 to 5. Each element is made a std::string
  // because a loop over a braced list needs elements of one type.
  for (const std::string& key :
       {std::string("6"), std::string("2"), std::string("0"), std::string("\r"),
        std::string("a"), std::string(kEsc), Extended(59)}) {
    keys += key;
    EXPECT_EQ(RunEntry(keys).outcome, Outcome::kWaitingForKey);
    EXPECT_TRUE(RowIs(3, kCountPrompt));
    for (int row = 1; row <= 25; ++row) {
      if (row != 3) {
        EXPECT_TRUE(RowIs(row, ""));
      }
    }
    EXPECT_TRUE(CursorAt(1, 4));
    // The count is written to the scratch file as soon as it is accepted, so an empty file shows
    // that none of these keys was taken for one.
    EXPECT_EQ(folder_.Read("mctem.dat"), "");
  }
}

TEST_F(EntryMultipleChoiceTest, DrawsTheEntryScreenBelowTheCountPrompt) {
  EXPECT_EQ(RunEntry("y5").outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(3, kCountPrompt));
  EXPECT_TRUE(RowIs(5, "  Enter question, press \"ENTER\" when finished:"));
  EXPECT_TRUE(RowIs(6,
                    "  < remember not to hit \"ENTER\" until you have keyed in "
                    "the whole question >"));
  EXPECT_TRUE(RowIs(8, std::string(80, '-')));
  EXPECT_TRUE(RowIs(9, ""));
  EXPECT_TRUE(RowIs(10, ""));
  // The marker follows 46 dashes, and 80 + 46 = 126, the number named on row 14: one full row of
  // text on row 9 and 46 columns of row 10. Changing the limit means moving the marker too.
  EXPECT_TRUE(RowIs(11, std::string(46, '-') + "<<" + std::string(32, '-')));
  // Looks for the number only, so the wording around it is free to change. Row 14 is printed if
  // the check fails.
  EXPECT_NE(Row(14).find("126 characters"), std::string::npos) << Row(14);
  EXPECT_TRUE(ColoursAre(5, 1, 46, 6, kGrey));
  EXPECT_TRUE(ColoursAre(11, 1, 80, 1, kGrey));
  EXPECT_TRUE(CursorAt(1, 9));
  // The heading and the rule use other colours, so the screen has to return to cyan before the
  // question is typed.
  EXPECT_EQ(screen().foreground(), kCyan);
  // The count is in the scratch file; the rest comes later.
  EXPECT_EQ(folder_.Read("mctem.dat"), "5 ");
}

// One count with the keys it refuses and one letter it takes. `accepted` is the key as typed and
// `stored` the letter expected in the file, which differ when the key is in upper case.
struct AnswerCase {
  char count;
  std::string refused;  // keys that only write the prompt again
  char accepted;
  char stored;
  std::string hint;
};
// GoogleTest finds this by its name and argument type, so it has to stay in the namespace of
// AnswerCase. It makes a failure show the count instead of the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << "count " << c.count;
}

class EntryMultipleChoiceAnswerTest
    : public EntryMultipleChoiceTest,
      public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(EntryMultipleChoiceAnswerTest, OffersTheLettersOfTheCount) {
  const AnswerCase& c = GetParam();
  const std::string row12 =
      std::string(17, ' ') + "Which would be the answer?  " + c.hint;
  std::string keys = std::string("y") + c.count + "Question\r";
  EXPECT_EQ(RunEntry(keys).outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(12, row12));
  EXPECT_TRUE(ColoursAre(12, 18, 45, kYellow, kGrey));
  // The 17 blanks, the 26 characters of the question and two more blanks end at column 45, so the
  // hint starts at 46. For "(a,b or c)", ten characters long, the cyan part is columns 46 to 55.
  EXPECT_TRUE(
      ColoursAre(12, 46, 45 + static_cast<int>(c.hint.size()), kCyan, kGrey));
  EXPECT_TRUE(CursorAt(1, 13));

  for (const char key : c.refused) {
    keys += key;
    EXPECT_EQ(RunEntry(keys).outcome, Outcome::kWaitingForKey);
    EXPECT_TRUE(RowIs(12, row12));
    EXPECT_TRUE(ColoursAre(12, 18, 45, kYellow, kGrey));
    // A refused key writes the prompt again on row 12 itself. An empty row 13 shows that the
    // prompt doesn't move down, unlike the save prompt, which repeats on the next row.
    EXPECT_TRUE(RowIs(13, ""));
    EXPECT_TRUE(CursorAt(1, 13));
    EXPECT_TRUE(RowIs(9, "Question"));
    // The question is already typed at this point, but the file still holds just the count and a
    // blank. The answer comes before the text in the stored line, so the text can't be written
    // until a letter is accepted.
    EXPECT_EQ(folder_.Read("mctem.dat"), std::string(1, c.count) + " ");
  }

  EXPECT_EQ(RunEntry(keys + c.accepted).outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(1, kChoicePrompts[0]));
  EXPECT_EQ(folder_.Read("mctem.dat"),
            std::string(1, c.count) + " " + c.stored + " Question\r\n");
}

// The refused keys include letters that a larger count would accept: "d" and "e" for three
// choices, "e" for four. Five choices have no larger count, so "f" is tried there.
INSTANTIATE_TEST_SUITE_P(
    Counts, EntryMultipleChoiceAnswerTest,
    ::testing::Values(AnswerCase{'3', "deDEf\r0", 'B', 'b', "(a,b or c)"},
                      AnswerCase{'4', "eEx3", 'd', 'd', "(a,b,c or d)"},
                      AnswerCase{'5', "fz ", 'E', 'e', "(a,b,c,d or e)"}),
    [](const auto& param_info) {
      return std::string("Count") + param_info.param.count;
    });

TEST_F(EntryMultipleChoiceTest, TakesTheChoicesOnAClearScreen) {
  // Five choices, the question "Q" and the answer "b". With five choices the lines go to
  // mctemc3.dat, the third scratch choice file.
  const std::string start = "y5Q\rb";
  EXPECT_EQ(RunEntry(start + "one\rtwo\r").outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(1, kChoicePrompts[0]));
  EXPECT_TRUE(RowIs(2, "one"));
  EXPECT_TRUE(RowIs(3, kChoicePrompts[1]));
  EXPECT_TRUE(RowIs(4, "two"));
  EXPECT_TRUE(RowIs(5, kChoicePrompts[2]));
  EXPECT_TRUE(RowIs(6, ""));
  // Row 12 held the answer prompt a moment before, so an empty row shows that the screen was
  // cleared for the choices.
  EXPECT_TRUE(RowIs(12, ""));
  EXPECT_TRUE(ColoursAre(1, 1, 24, kCyan, kGrey));
  EXPECT_TRUE(ColoursAre(2, 1, 3, kCyan, kGrey));
  EXPECT_TRUE(CursorAt(1, 6));
  // Two of five choices are finished and both are already in the scratch file: each line is
  // written when it is entered, not when the last one is done.
  EXPECT_EQ(folder_.Read("mctemc3.dat"), "one\r\ntwo\r\n");

  EXPECT_EQ(RunEntry(start + "one\rtwo\rthree\rfour\rfive\r").outcome,
            Outcome::kWaitingForKey);
  for (int i = 0; i < 5; ++i) {
    // Prompts take the odd rows and the typed choices the even rows below them: for i = 4 the
    // prompt is on row 9 and "five" on row 10.
    EXPECT_TRUE(RowIs(1 + 2 * i, kChoicePrompts[i]));
  }
  EXPECT_TRUE(RowIs(10, "five"));
  EXPECT_TRUE(RowIs(22, "      Save this question? (Y/N)"));
  EXPECT_TRUE(CursorAt(1, 23));
  EXPECT_EQ(folder_.Read("mctemc3.dat"),
            "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
  // All five choices are in the scratch file, but the bank doesn't get them until the save prompt
  // is answered with yes.
  EXPECT_EQ(folder_.Read("mcchoice.003"), "");
}

TEST_F(EntryMultipleChoiceTest, SavePromptRepeatsThenTheContinuePrompt) {
  EXPECT_EQ(RunEntry("y3Q\ra\r\r\r"
                     "x"
                     "n")
                .outcome,
            Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(22, "      Save this question? (Y/N)"));
  // The "x" is neither yes nor no, so the prompt comes again one row down, this time without the
  // six leading blanks. The "n" then brings the continue prompt on row 24.
  EXPECT_TRUE(RowIs(23, "Save this question? (Y/N)"));
  EXPECT_TRUE(RowIs(24,
                    "Press any key to continue, or press \"Q\" to the "
                    "previous menu."));
  EXPECT_TRUE(CursorAt(1, 25));
  EXPECT_EQ(folder_.Read("mcquest.dat"), "");

  // Any key but Q starts the next question with emptied scratch files.
  EXPECT_EQ(RunEntry("y3Q\ra\r\r\r"
                     "x"
                     "n"
                     "\r")
                .outcome,
            Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(3, kCountPrompt));
  EXPECT_TRUE(RowIs(22, ""));
  for (const char* name : kScratchFiles) EXPECT_EQ(folder_.Read(name), "");
}

// "N", then question 3 with three choices, saved, and Q.
constexpr char kAddQuestion3[] =
    "N"
    "3"
    "Question 3\ra"
    "Choice 3.1\rChoice 3.2\r"
    "Choice 3.3\r"
    "Y"
    "q";

// A bank whose files another editor left with their last lines open.
Bank WithOpenLastLines(Bank bank) {
  for (int file = 0; file < 4; ++file) {
    std::string& bytes = file == 0 ? bank.questions : bank.choices[file - 1];
    // A group without questions is an empty string, as the five-choice group of BankOf({4, 3}) is.
    // Without the size check, 0 - 2 would wrap round to a huge unsigned length.
    if (bytes.size() >= 2) bytes.resize(bytes.size() - 2);  // drop CR LF
  }
  return bank;
}

// A visit from the overwrite page back to the menu: the four bank files
// afterwards, and the scratch files where a case names them.
TEST_F(EntryMultipleChoiceTest, SavesTheConfirmedQuestionsWithTheirGroups) {
  // `after` is compared for all four bank files in each case, while scratch files are compared
  // only if listed, so an empty list says nothing about them.
  struct Case {
    const char* what;
    std::optional<Bank> before;  // nullopt: no bank
    std::string keys;
    Bank after;
    std::vector<std::pair<const char*, std::string>> scratch;
  };
  // Each key string is a complete visit. In the first, "y" starts over, "3" is the count, "Q" and
  // Enter the question, "a" the answer, x, y and z the choices, "N" declines the save and "Q"
  // leaves. The bank ends up empty, yet the scratch files still hold the discarded question. Where
  // a string has "y " between questions, the blank is the key that continues.
  const Case cases[] = {
      {"starting over and leaving at once leaves empty files",
       BankOf({3, 5}),
       "y3Q\rax\ry\rz\rNQ",
       {},
       {{"mctem.dat", "3 a Q\r\n"}, {"mctemc1.dat", "x\r\ny\r\nz\r\n"}}},
      {"a discarded question leaves the bank unchanged",
       BankOf({4, 3}),
       "n4Not kept\rb1\r2\r3\r4\rnq",
       BankOf({4, 3}),
       {}},
      {"adding to a bank appends to its files",
       BankOf({4, 3}),
       kAddQuestion3,
       BankOf({4, 3, 3}),
       {}},
      // The new question and its choices still start lines of their own, so
      // the groups stay in step with their questions.
      {"adding to files with open last lines keeps the groups in step",
       WithOpenLastLines(BankOf({4, 3})),
       kAddQuestion3,
       BankOf({4, 3, 3}),
       {}},
      // Counts 3, 5 and 3: the third question's choices are lines 4 to 6 of
      // mcchoice.001; the last question's scratch files hold only its own.
      {"groups stay in step over several questions",
       std::nullopt,
       "y3Question 1\raChoice 1.1\rChoice 1.2\rChoice 1.3\ry "
       "5Question 2\raChoice 2.1\rChoice 2.2\rChoice 2.3\rChoice 2.4\r"
       "Choice 2.5\ry "
       "3Question 3\raChoice 3.1\rChoice 3.2\rChoice 3.3\ryq",
       BankOf({3, 5, 3}),
       {{"mctemc3.dat", ""}}},
      {"Enter at once on every line saves empty lines",
       std::nullopt,
       "y3\ra\r\r\ryq",
       {Hex("33 20 61 20 0D 0A"), {Hex("0D 0A 0D 0A 0D 0A"), "", ""}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder, so files of the case before must go first. A file may not exist,
    // hence the ignored result. The bare names work because the test runs with its folder as the
    // current directory.
    for (const char* name : kBankFiles) (void)std::remove(name);
    for (const char* name : kScratchFiles) (void)std::remove(name);
    if (c.before) WriteBank(*c.before);
    // A new terminal gives each case a blank start, with no screen contents or unread keys from
    // the case before.
    terminal_ = ScriptedTerminal();
    EXPECT_EQ(RunEntry(c.keys).outcome, Outcome::kReturned);
    // Keys left over would mean that the visit ended earlier than the case describes, even if the
    // files happened to match.
    EXPECT_EQ(terminal_.keys_left(), 0u);
    ExpectBank(c.after);
    for (const auto& [name, bytes] : c.scratch) {
      EXPECT_EQ(folder_.Read(name), bytes) << name;
    }
  }
}

TEST_F(EntryMultipleChoiceTest, AddingToAMissingBankCreatesAllFourEmpty) {
  // Choice files without their question file are left-overs: they go.
  folder_.Write("mcchoice.001", "old 1\r\nold 2\r\nold 3\r\n");
  folder_.Write("mcchoice.003", "stale\r\n");
  EXPECT_EQ(RunEntry("n").outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(4,
                    " THIS IS THE FIRST TIME YOU ENTER DATA INTO TALNO. YOU "
                    "PRESSED THE WRONG KEY. "));
  EXPECT_TRUE(RowIs(6, " Press any key to continue. "));
  EXPECT_FALSE(folder_.Exists("mcquest.dat"));
  // While the message is up nothing has been changed: the left-over choice files go only after the
  // key that dismisses it.
  EXPECT_EQ(folder_.Read("mcchoice.001"), "old 1\r\nold 2\r\nold 3\r\n");

  // The first run changed no files, so the second meets the same message, and "x" is the key that
  // dismisses it.
  EXPECT_EQ(RunEntry("n"
                     "x")
                .outcome,
            Outcome::kWaitingForKey);
  for (const char* name : kBankFiles) EXPECT_EQ(folder_.Read(name), "");
  EXPECT_TRUE(RowIs(3, kCountPrompt));
}

TEST_F(EntryMultipleChoiceTest, MissingChoiceFileEndsBeforeTheFirstQuestion) {
  const Bank bank = BankOf({5, 3});
  WriteBank(bank);
  // Question 1 has five choices, so this removes the group that it needs. ASSERT is used because
  // the rest of the test means nothing if the file is still there.
  ASSERT_EQ(std::remove("mcchoice.003"), 0);
  const RunResult result = RunEntry("n");
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(folder_.Read("mcquest.dat"), bank.questions);
  EXPECT_EQ(folder_.Read("mcchoice.001"), bank.choices[0]);
  // The missing file must not be replaced by an empty one, which would leave question 1 without
  // choices. The absent mctem.dat shows that the visit ended before any scratch file was made.
  EXPECT_FALSE(folder_.Exists("mcchoice.003"));
  EXPECT_FALSE(folder_.Exists("mctem.dat"));
}

TEST_F(EntryMultipleChoiceTest, BankThatCannotBeOpenedEndsWithoutTouchingIt) {
  const Bank bank = BankOf({3, 4});
  WriteBank(bank);
  // The file exists but opening it is refused. That must not be treated like a missing bank, where
  // adding creates four empty files.
  FaultyFileHost host(
      {.op = FileOp::kOpen, .error = EACCES, .file = "mcquest.dat"});
  UseFileHost(host);
  const RunResult result = RunEntry("n");
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, 5);
  ExpectBank(bank);
}

// `name` also becomes part of the test's name, so it has to be unique and made of letters and
// digits. `bank_after` is passed to BankOf, so {4, 3, 3} means that the first added question was
// kept and the second was not.
struct FaultCase {
  const char* name;
  FileFault fault;
  int code;
  std::vector<int> bank_after;  // the counts of the bank left behind
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class EntryMultipleChoiceFaultTest
    : public EntryMultipleChoiceTest,
      public ::testing::WithParamInterface<FaultCase> {};

// A bank of counts 4 and 3, then questions of counts 3 and 4 are added. A
// failure ends the program with its number and leaves whole questions only,
// each with its own group.
TEST_P(EntryMultipleChoiceFaultTest, EndsWithTheRunTimeErrorAndWholeGroups) {
  WriteBank(BankOf({4, 3}));
  FaultyFileHost host(GetParam().fault);
  UseFileHost(host);
  // Question 3 has three choices and goes to mcchoice.001; question 4 has four and goes to
  // mcchoice.002. A fault on writing one of these files therefore picks the save that fails: the
  // first for mcchoice.001, the second for mcchoice.002.
  const RunResult result = RunEntry(
      "n"
      "3"
      "Question 3\ra"
      "Choice 3.1\rChoice 3.2\rChoice 3.3\r"
      "y"
      " "
      "4"
      "Question 4\ra"
      "Choice 4.1\rChoice 4.2\rChoice 4.3\rChoice 4.4\r"
      "y"
      "q");
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, GetParam().code);
  // Makes sure that the fault really happened, so a case can't pass on account of a file name or
  // operation that the screen never uses.
  EXPECT_GT(host.injected(), 0);
  host.Disarm();
  ExpectBank(BankOf(GetParam().bank_after));
}

// A failed save has to undo what it already wrote, so the bank is either as before or one whole
// question longer. With `after` = 1 the first write to mcquest.dat succeeds and the second fails,
// which leaves {4, 3, 3}. The read-only mcchoice.002 stops even question 3, whose choices belong
// to mcchoice.001, so {4, 3} is left.
INSTANTIATE_TEST_SUITE_P(
    Faults, EntryMultipleChoiceFaultTest,
    ::testing::Values(
        FaultCase{
            "NoSpaceForTheQuestionLine",
            {.op = FileOp::kWrite, .error = ENOSPC, .file = "mcquest.dat"},
            101,
            {4, 3}},
        // mcquest.dat has been written when the choices fail.
        FaultCase{
            "NoSpaceForTheChoices",
            {.op = FileOp::kWrite, .error = ENOSPC, .file = "mcchoice.001"},
            101,
            {4, 3}},
        FaultCase{
            "NoSpaceAtTheSecondSave",
            {.op = FileOp::kWrite, .error = ENOSPC, .file = "mcchoice.002"},
            101,
            {4, 3, 3}},
        FaultCase{"NoSpaceForTheQuestionLineAtTheSecondSave",
                  {.op = FileOp::kWrite,
                   .error = ENOSPC,
                   .file = "mcquest.dat",
                   .after = 1},
                  101,
                  {4, 3, 3}},
        FaultCase{"ReadOnlyChoiceFile",
                  {.op = FileOp::kOpen, .error = EROFS, .file = "mcchoice.002"},
                  150,
                  {4, 3}},
        FaultCase{"ReadOnlyScratchFile",
                  {.op = FileOp::kOpen, .error = EROFS, .file = "mctemc2.dat"},
                  150,
                  {4, 3}},
        FaultCase{"ScratchUnreadableAtTheSave",
                  {.op = FileOp::kRead, .error = EIO, .file = "mctemc1.dat"},
                  100,
                  {4, 3}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace talno::testing
