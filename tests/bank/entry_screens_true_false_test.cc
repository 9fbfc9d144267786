// The true/false entry screen, and with it the parts both entry screens
// share: the overwrite-or-append page, the first-time notice, the entry
// screen with its rulers, and the save and continue prompts.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "bank/entry_screens.h"
#include "support/faulty_file_host.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

constexpr int kBlue = 1, kCyan = 3, kRed = 4, kBrown = 6, kGrey = 7,
              kYellow = 14, kWhite = 15;

// The overwrite-or-append page, line by line.
const char* const kPage[13] = {
    "    If you want to overwrite the data that you entered last time, or if",
    "    this is the first time you enter data into the TALNO, please press "
    "\"Y\".",
    "    Otherwise, please press \"N\". ",
    "",
    "",
    "",
    "    ====================================================================="
    "  ",
    "      CAUTION: PLEASE MAKE THE DECISION CAREFULLY. IF YOU PRESS \"Y\", "
    "ALL   ",
    "               THE DATA WHICH ARE STORED IN TALNO WILL BE ERASED! AND "
    "YOU ",
    "               WOULD NEVER BE ABLE TO RECOVER THEM! SO.......   ",
    "",
    "      --  WE SUGGEST YOU TO READ THE MANUAL BY TYPING \"README\" FIRST. "
    "--  ",
    "    ====================================================================="
    " ",
};

// The text colour of each line of the page; 0 for the empty ones.
const int kPageColour[13] = {kCyan, kCyan, kCyan, 0, 0,      0,   kRed,
                             kRed,  kRed,  kRed,  0, kWhite, kRed};

int Length(const char* text) { return static_cast<int>(std::strlen(text)); }

const char kSavePrompt[] = "      Save this question? (Y/N)";
const char kContinuePrompt[] =
    "Press any key to continue, or press \"Q\" to the previous menu.";

// `count` bank lines "T Question 1" ... as stored, CR LF after each.
std::string BankOf(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes += ((i % 2) != 0 ? "T" : "F") + std::string(" Question ") +
             std::to_string(i) + "\r\n";
  }
  return bytes;
}

const char kHeading[] = "  Enter new question, press \"ENTER\" when finished:";

class EntryTrueFalseTest : public ScreenTest {
 protected:
  // Types `keys` and runs the screen from its start, as TrueFalseMenu leaves
  // the console: cyan on grey. The files stay as earlier runs left them.
  RunResult RunEntry(std::string_view keys) {
    Type(keys);
    return RunAsFromMenu(EnterTrueFalseQuestions);
  }
};

TEST_F(EntryTrueFalseTest, SavesOneQuestionAfterStartingOver) {
  folder_.Write("tfquest.dat", BankOf(3));
  const RunResult result = RunEntry(
      "Y"
      "Is water wet?\r"
      "t"
      "y"
      "q");
  EXPECT_EQ(result.outcome, Outcome::kReturned);
  EXPECT_EQ(folder_.Read("tfquest.dat"),
            Hex("54 20 49 73 20 77 61 74 65 72 20 77 65 74 3F 0D 0A"));
  EXPECT_EQ(folder_.Read("tftem.dat"), "T Is water wet?\r\n");
  // Leaving clears the screen.
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(RowIs(row, ""));
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(EntryTrueFalseTest, ShowsTheOverwritePageInItsColours) {
  EXPECT_EQ(RunEntry("").outcome, Outcome::kWaitingForKey);
  for (int row = 1; row <= 13; ++row) EXPECT_TRUE(RowIs(row, kPage[row - 1]));
  for (int row = 14; row <= 25; ++row) EXPECT_TRUE(RowIs(row, ""));
  for (int row = 1; row <= 13; ++row) {
    if (kPageColour[row - 1] == 0) continue;
    EXPECT_TRUE(ColoursAre(row, 1, Length(kPage[row - 1]), kPageColour[row - 1],
                           kGrey));
  }
  EXPECT_TRUE(CursorAt(1, 14));
  EXPECT_EQ(screen().foreground(), kCyan);
  EXPECT_FALSE(folder_.Exists("tfquest.dat"));
}

// Each wrong key writes the page again from the cursor on, scrolling.
TEST_F(EntryTrueFalseTest, OtherKeysWriteThePageAgainBelow) {
  EXPECT_EQ(RunEntry("x").outcome, Outcome::kWaitingForKey);
  // 26 lines were written: the page twice; the screen scrolled up twice.
  EXPECT_EQ(screen().scroll_count(), 2u);
  EXPECT_TRUE(RowIs(1, kPage[2]));
  for (int line = 0; line < 13; ++line) {
    EXPECT_TRUE(RowIs(12 + line, kPage[line]));
    if (kPageColour[line] == 0) continue;
    EXPECT_TRUE(ColoursAre(12 + line, 1, Length(kPage[line]), kPageColour[line],
                           kGrey));
  }
  EXPECT_TRUE(RowIs(25, ""));
  EXPECT_TRUE(CursorAt(1, 25));
  EXPECT_FALSE(folder_.Exists("tfquest.dat"));
}

TEST_F(EntryTrueFalseTest, ExtendedKeysAtThePageAreTwoWrongKeys) {
  // Alt+Y: 0, then the scan code 21; neither is "Y".
  EXPECT_EQ(RunEntry(Extended(21)).outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(screen().scroll_count(), 15u);  // three pages: 39 lines
  EXPECT_TRUE(RowIs(24, kPage[12]));
  EXPECT_FALSE(folder_.Exists("tfquest.dat"));
}

TEST_F(EntryTrueFalseTest, DrawsTheEntryScreenWithItsRulers) {
  EXPECT_EQ(RunEntry("y").outcome, Outcome::kWaitingForKey);
  for (int row : {1, 2, 3, 4, 7, 9, 10, 12, 13, 16, 22, 25}) {
    EXPECT_TRUE(RowIs(row, ""));
  }
  EXPECT_TRUE(RowIs(5, kHeading));
  EXPECT_TRUE(RowIs(6,
                    "  < remember not to hit \"ENTER\" until you have keyed in "
                    "the whole question >"));
  EXPECT_TRUE(RowIs(8, std::string(80, '-')));
  EXPECT_TRUE(RowIs(11, std::string(46, '-') + "<<" + std::string(32, '-')));
  // Rows 14 and 15 tell the limit in words of our own.
  EXPECT_NE(Row(14).find("126 characters"), std::string::npos) << Row(14);
  EXPECT_NE(Row(15).find_first_not_of(' '), std::string::npos);
  EXPECT_TRUE(ColoursAre(5, 1, Length(kHeading), kBrown, kGrey));
  EXPECT_TRUE(ColoursAre(6, 1, 76, kRed, kGrey));
  EXPECT_TRUE(ColoursAre(8, 1, 80, kBlue, kGrey));
  EXPECT_TRUE(ColoursAre(11, 1, 80, kBlue, kGrey));
  EXPECT_TRUE(ColoursAre(14, 1, 70, kWhite, kGrey));
  EXPECT_TRUE(ColoursAre(15, 1, 70, kWhite, kGrey));
  // The question is typed at row 9, column 1, in cyan.
  EXPECT_TRUE(CursorAt(1, 9));
  EXPECT_EQ(screen().foreground(), kCyan);
  // Starting over empties the bank before any question is saved.
  EXPECT_EQ(folder_.Read("tfquest.dat"), "");
  EXPECT_EQ(folder_.Read("tftem.dat"), "");
}

// The longest question fills row 9 and row 10 up to the "<<" mark.
TEST_F(EntryTrueFalseTest, QuestionEndsAtTheMarkOfTheLowerRuler) {
  const std::string keys = "y" + std::string(130, 'x');
  EXPECT_EQ(RunEntry(keys).outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(9, std::string(80, 'x')));
  EXPECT_TRUE(RowIs(10, std::string(46, 'x')));
  EXPECT_EQ(Text(47, 11, 2), "<<");

  EXPECT_EQ(RunEntry(keys + "\rfyq").outcome, Outcome::kReturned);
  EXPECT_EQ(folder_.Read("tfquest.dat"), "F " + std::string(126, 'x') + "\r\n");
}

TEST_F(EntryTrueFalseTest, AsksForTheAnswerAgainInPlaceOnOtherKeys) {
  const std::string prompt =
      std::string(17, ' ') + "Which would be the answer? T or F? ";
  std::string keys =
      "y"
      "Sky is green\r";
  EXPECT_EQ(RunEntry(keys).outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(12, prompt));
  EXPECT_TRUE(ColoursAre(12, 18, 52, kYellow, kGrey));
  EXPECT_TRUE(CursorAt(53, 12));
  EXPECT_EQ(screen().foreground(), kCyan);
  EXPECT_TRUE(RowIs(9, "Sky is green"));
  EXPECT_TRUE(ColoursAre(9, 1, 12, kCyan, kGrey));

  for (const std::string& key :
       {std::string("y"), std::string("n"), std::string("\r"), Extended(20)}) {
    keys += key;
    EXPECT_EQ(RunEntry(keys).outcome, Outcome::kWaitingForKey);
    EXPECT_TRUE(RowIs(12, prompt));
    EXPECT_TRUE(ColoursAre(12, 18, 52, kYellow, kGrey));
    EXPECT_TRUE(RowIs(13, ""));
    EXPECT_TRUE(CursorAt(53, 12));
    EXPECT_TRUE(RowIs(22, ""));
    EXPECT_EQ(folder_.Read("tftem.dat"), "");
  }

  EXPECT_EQ(RunEntry(keys + "F").outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(22, kSavePrompt));
  EXPECT_TRUE(ColoursAre(22, 7, 31, kCyan, kGrey));
  EXPECT_TRUE(CursorAt(1, 23));
  EXPECT_EQ(folder_.Read("tftem.dat"), "F Sky is green\r\n");
  EXPECT_EQ(folder_.Read("tfquest.dat"), "");
}

TEST_F(EntryTrueFalseTest, SavePromptRepeatsOnTheNextLine) {
  EXPECT_EQ(RunEntry("y"
                     "Q1\rt"
                     "x")
                .outcome,
            Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(22, kSavePrompt));
  EXPECT_TRUE(RowIs(23, "Save this question? (Y/N)"));
  EXPECT_TRUE(ColoursAre(23, 1, 25, kCyan, kGrey));
  EXPECT_TRUE(CursorAt(1, 24));

  EXPECT_EQ(RunEntry("y"
                     "Q1\rt"
                     "x"
                     "Y")
                .outcome,
            Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(24, kContinuePrompt));
  EXPECT_TRUE(ColoursAre(24, 1, 61, kCyan, kGrey));
  EXPECT_TRUE(CursorAt(1, 25));
  EXPECT_EQ(folder_.Read("tfquest.dat"), "T Q1\r\n");
}

TEST_F(EntryTrueFalseTest, ContinuePromptFollowsTheSavePrompt) {
  EXPECT_EQ(RunEntry("y"
                     "Q1\rt"
                     "n")
                .outcome,
            Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(22, kSavePrompt));
  EXPECT_TRUE(RowIs(23, kContinuePrompt));
  EXPECT_TRUE(CursorAt(1, 24));

  // Any key but Q starts the next question on a clear screen, with the
  // scratch file emptied.
  EXPECT_EQ(RunEntry("y"
                     "Q1\rt"
                     "n"
                     "n")
                .outcome,
            Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(5, kHeading));
  EXPECT_TRUE(RowIs(9, ""));
  EXPECT_TRUE(RowIs(22, ""));
  EXPECT_TRUE(RowIs(23, ""));
  EXPECT_TRUE(CursorAt(1, 9));
  EXPECT_EQ(folder_.Read("tftem.dat"), "");
}

// A visit from the overwrite page back to the menu: what the bank (and,
// where a case says, the scratch file) holds afterwards.
TEST_F(EntryTrueFalseTest, SavesTheConfirmedQuestionsOnly) {
  struct Case {
    const char* what;
    const char* before;  // tfquest.dat before the visit; nullptr: none
    std::string keys;
    std::string after;
    const char* scratch;  // tftem.dat afterwards; nullptr: not compared
  };
  const std::string four = BankOf(4);
  const std::string two = BankOf(2);
  const std::string ten = BankOf(10);
  const Case cases[] = {
      {"a discarded question stays in the scratch file only", nullptr,
       "yNot kept\rfnQ", "", "F Not kept\r\n"},
      {"a discarded question leaves an existing bank unchanged", four.c_str(),
       "nNot kept\rtnq", four, nullptr},
      {"starting over and leaving at once leaves an empty bank", two.c_str(),
       "Y\rtNq", "", nullptr},
      {"after the first-time notice entry goes on", nullptr, "n First\rTyq",
       "T First\r\n", nullptr},
      {"adding to a bank of ten makes question eleven", ten.c_str(),
       "nEleventh\rfyq", ten + "F Eleventh\r\n", nullptr},
      // Some editors leave the last line without its line end; the next
      // saved question must still get a line, and so a code, of its own.
      {"adding to a bank with an open last line starts a new line",
       "T One\r\nF Two", "nThree\rtyq", "T One\r\nF Two\r\nT Three\r\n",
       nullptr},
      {"Enter at once saves the answer letter and a blank", nullptr, "y\rtyq",
       Hex("54 20 0D 0A"), nullptr},
      {"several questions are saved in the order typed", nullptr,
       "yOne\rtyxTwo\rfn Three\rFYq", "T One\r\nF Three\r\n", "F Three\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)std::remove("tfquest.dat");
    (void)std::remove("tftem.dat");
    if (c.before != nullptr) folder_.Write("tfquest.dat", c.before);
    terminal_ = ScriptedTerminal();
    EXPECT_EQ(RunEntry(c.keys).outcome, Outcome::kReturned);
    EXPECT_EQ(terminal_.keys_left(), 0u);
    EXPECT_EQ(folder_.Read("tfquest.dat"), c.after);
    if (c.scratch != nullptr) {
      EXPECT_EQ(folder_.Read("tftem.dat"), c.scratch);
    }
  }
}

TEST_F(EntryTrueFalseTest, AddingToAMissingBankShowsTheFirstTimeNotice) {
  EXPECT_EQ(RunEntry("N").outcome, Outcome::kWaitingForKey);
  for (int row : {1, 2, 3, 5, 7}) EXPECT_TRUE(RowIs(row, ""));
  EXPECT_TRUE(RowIs(4,
                    " THIS IS THE FIRST TIME YOU ENTER DATA INTO TALNO. YOU "
                    "PRESSED THE WRONG KEY. "));
  EXPECT_TRUE(RowIs(6, " Press any key to continue. "));
  EXPECT_TRUE(ColoursAre(4, 1, 78, kRed, kGrey));
  EXPECT_TRUE(ColoursAre(6, 1, 28, kWhite, kGrey));
  // The bank is created only after the key.
  EXPECT_FALSE(folder_.Exists("tfquest.dat"));
}

TEST_F(EntryTrueFalseTest, AfterTheFirstTimeNoticeTheBankIsCreatedEmpty) {
  EXPECT_EQ(RunEntry("N"
                     "x")
                .outcome,
            Outcome::kWaitingForKey);
  EXPECT_EQ(folder_.Read("tfquest.dat"), "");
  EXPECT_TRUE(RowIs(5, kHeading));
  EXPECT_TRUE(CursorAt(1, 9));
}

// An existing bank that cannot be opened must not be mistaken for a missing
// one: that would empty it.
TEST_F(EntryTrueFalseTest, BankThatCannotBeOpenedEndsWithoutTouchingIt) {
  folder_.Write("tfquest.dat", BankOf(5));
  FaultyFileHost host(
      {.op = FileOp::kOpen, .error = EACCES, .file = "tfquest.dat"});
  UseFileHost(host);
  const RunResult result = RunEntry("n");
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(folder_.Read("tfquest.dat"), BankOf(5));
  EXPECT_FALSE(folder_.Exists("tftem.dat"));
}

struct FileFaultCase {
  const char* name;
  FileFault fault;
  std::string keys;  // from the overwrite answer on
  int code;
  std::string bank;  // tfquest.dat afterwards
};
void PrintTo(const FileFaultCase& c, std::ostream* out) { *out << c.name; }

class EntryTrueFalseFaultTest
    : public EntryTrueFalseTest,
      public ::testing::WithParamInterface<FileFaultCase> {};

TEST_P(EntryTrueFalseFaultTest, EndsWithTheRunTimeError) {
  folder_.Write("tfquest.dat", BankOf(2));
  FaultyFileHost host(GetParam().fault);
  UseFileHost(host);
  const RunResult result = RunEntry(GetParam().keys);
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, GetParam().code);
  EXPECT_GT(host.injected(), 0);
  EXPECT_EQ(folder_.Read("tfquest.dat"), GetParam().bank);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EntryTrueFalseFaultTest,
    ::testing::Values(
        FileFaultCase{
            "NoSpaceAtTheSave",
            {.op = FileOp::kWrite, .error = ENOSPC, .file = "tfquest.dat"},
            "nQ3\rty",
            101,
            BankOf(2)},
        FileFaultCase{
            "NoSpaceForTheScratchFile",
            {.op = FileOp::kWrite, .error = ENOSPC, .file = "tftem.dat"},
            "nQ3\rty",
            101,
            BankOf(2)},
        FileFaultCase{
            "ReadOnlyDiskAtStartingOver",
            {.op = FileOp::kOpen, .error = EROFS, .file = "tfquest.dat"},
            "y",
            150,
            BankOf(2)},
        FileFaultCase{
            "ReadOnlyDiskAtAdding",
            {.op = FileOp::kOpen, .error = EROFS, .file = "tfquest.dat"},
            "n",
            150,
            BankOf(2)},
        FileFaultCase{
            "ReadOnlyScratchFile",
            {.op = FileOp::kOpen, .error = EROFS, .file = "tftem.dat"},
            "n",
            150,
            BankOf(2)},
        FileFaultCase{
            "CloseFailsOnLeaving",
            {.op = FileOp::kClose, .error = EIO, .file = "tfquest.dat"},
            "nQ3\rtyq",
            101,
            BankOf(2) + "T Q3\r\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace talno::testing
