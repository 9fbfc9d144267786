// The bank edits on real files: what each change does to the bytes, what it
// leaves alone, what it refuses, and how many syncs it makes.
#include "bank/bank_edits.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bank/question_bank.h"
#include "support/bank_check.h"
#include "support/faulty_file_host.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

// Counts the syncs (of files and of folders) that reach the host.
class SyncCountingHost : public FaultyFileHost {
 public:
  // The count goes up before the call is passed on, so a sync that then fails is counted as well.
  int Sync(int fd) override {
    ++syncs;
    return FaultyFileHost::Sync(fd);
  }
  int SyncFolder(int fd) override {
    ++syncs;
    return FaultyFileHost::SyncFolder(fd);
  }
  // One total for both kinds of sync, so a test can compare it with the sum of what the outcomes
  // report.
  int syncs = 0;
};

// The layout of a true/false bank: an answer letter, a blank, the text and a CR LF for each
// question.
const char kTrueFalse[] = "T one\r\nF two\r\nT three\r\n";

// Takes the choices by value and moves them in, so the tests can pass a braced list.
EditableQuestion Mc(char answer, const std::string& text,
                    std::vector<std::string> choices) {
  return {answer, text, std::move(choices)};
}

class BankEditsTest : public ScreenTest {
 protected:
  // Q1 (3 choices), Q2 (4), Q3 (3), Q4 (5), each naming its own choices.
  void WriteMultipleChoice() {
    // The choice count decides the file: groups of 3 go to mcchoice.001, of 4 to mcchoice.002, of
    // 5 to mcchoice.003. Q1 and Q3 therefore share the first file, while Q2 and Q4 each have one
    // to themselves.
    BankBytes({SelfNamedQuestion("1", 3), SelfNamedQuestion("2", 4),
               SelfNamedQuestion("3", 3), SelfNamedQuestion("4", 5)})
        .WriteTo(folder_);
  }
  // A snapshot of the bank's bytes by file name. A missing file gets no entry rather than an empty
  // one, so comparing two snapshots also shows a file that was created or deleted. The journals
  // are not among the names and need checks of their own.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const char* name : {"tfquest.dat", "mcquest.dat", "mcchoice.001",
                             "mcchoice.002", "mcchoice.003"}) {
      if (folder_.Exists(name)) files[name] = folder_.Read(name);
    }
    return files;
  }
  // The question ids in bank order, from the read-back helper. A fault it reports fails the test
  // here, even where the ids would match.
  std::vector<std::string> Ids() {
    const BankReadBack read = ReadBackMultipleChoiceBank(machine());
    EXPECT_EQ(read.fault, "");
    return read.ids;
  }
};

TEST_F(BankEditsTest, ReadsBothKindsWhole) {
  folder_.Write("tfquest.dat", kTrueFalse);
  WriteMultipleChoice();
  const EditableBank tf = ReadEditableBank(machine(), QuestionKind::kTrueFalse);
  EXPECT_TRUE(tf.exists);
  EXPECT_EQ(tf.stopped, "");
  // ASSERT rather than EXPECT, because the next check indexes into the vector and must not run on
  // a shorter one.
  ASSERT_EQ(tf.questions.size(), 3u);
  EXPECT_EQ(tf.questions[1], (EditableQuestion{'F', "two", {}}));
  const EditableBank mc =
      ReadEditableBank(machine(), QuestionKind::kMultipleChoice);
  EXPECT_EQ(mc.stopped, "");
  ASSERT_EQ(mc.questions.size(), 4u);
  EXPECT_EQ(mc.questions[3].text, "Q4");
  EXPECT_EQ(mc.questions[3].choices,
            (std::vector<std::string>{"Q4/1", "Q4/2", "Q4/3", "Q4/4", "Q4/5"}));
}

// A write-protected disk: every open for writing fails.
class ReadOnlyHost : public FaultyFileHost {
 public:
  // Failure comes back as a negative error number, not through errno. The access mode has to be
  // masked out before comparing, since the flags may hold other bits; O_CREAT is refused even
  // together with O_RDONLY, because it could make a new file.
  int Open(const std::string& path, int flags, int mode) override {
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0) {
      return -EROFS;
    }
    return FaultyFileHost::Open(path, flags, mode);
  }
};

// Reading must get by with read-only opens, while a change must end in a RuntimeError instead of a
// refusal in the outcome. The bank is laid out before the read-only host is put in place.
TEST_F(BankEditsTest, AWriteProtectedBankIsReadAndAChangeEndsTheProgram) {
  WriteMultipleChoice();
  ReadOnlyHost host;
  UseFileHost(host);
  const auto before = Files();
  const EditableBank bank =
      ReadEditableBank(machine(), QuestionKind::kMultipleChoice);
  EXPECT_EQ(bank.stopped, "");
  EXPECT_EQ(bank.questions.size(), 4u);
  try {
    RemoveQuestion(machine(), QuestionKind::kMultipleChoice, 1);
    // Reached only if nothing was thrown. ADD_FAILURE notes the failure and goes on, so the files
    // are still compared below.
    ADD_FAILURE() << "the change did not end the program";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), kDiskWriteProtected);
  }
  EXPECT_EQ(Files(), before);
}

// A missing file is told apart from an empty bank by exists being false. The refused removal must
// not leave a new tfquest.dat behind.
TEST_F(BankEditsTest, AMissingBankDoesNotExistAndRefusesChanges) {
  const EditableBank tf = ReadEditableBank(machine(), QuestionKind::kTrueFalse);
  EXPECT_FALSE(tf.exists);
  EXPECT_TRUE(tf.questions.empty());
  const EditOutcome outcome =
      RemoveQuestion(machine(), QuestionKind::kTrueFalse, 1);
  EXPECT_FALSE(outcome.done);
  EXPECT_EQ(outcome.refused, "there are no true/false questions yet");
  EXPECT_FALSE(folder_.Exists("tfquest.dat"));
}

// Banks that do not read whole: read as far as they read, say where, and
// refuse every change without touching a byte.
struct HostileCase {
  const char* name;
  std::map<std::string, std::string> files;
  // How many questions come before the fault; they are still handed out.
  size_t questions_read;
  // The exact wording, checked twice: as the bank's stopped text and inside the brackets of each
  // refusal.
  const char* stopped;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileBankTest : public BankEditsTest,
                        public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileBankTest, ReadsAsFarAsItReadsAndRefusesChanges) {
  const HostileCase& c = GetParam();
  for (const auto& [name, bytes] : c.files) folder_.Write(name, bytes);
  // The case does not state its kind: having a tfquest.dat makes it a true/false bank, anything
  // else is multiple choice.
  const QuestionKind kind = c.files.contains("tfquest.dat")
                                ? QuestionKind::kTrueFalse
                                : QuestionKind::kMultipleChoice;
  const EditableBank bank = ReadEditableBank(machine(), kind);
  EXPECT_EQ(bank.questions.size(), c.questions_read);
  EXPECT_EQ(bank.stopped, c.stopped);
  const auto before = Files();
  // A question that is valid in itself, so that the refusal has to come from the state of the bank
  // and not from the new question.
  const EditableQuestion question = kind == QuestionKind::kTrueFalse
                                        ? EditableQuestion{'T', "new", {}}
                                        : Mc('a', "new", {"x", "y", "z"});
  // The three edits run while the list is built, in the order written, and only then are the
  // outcomes checked. They aim at question 1, which can be read in each case: a fault further down
  // is enough to refuse a change to a good question.
  for (const EditOutcome& outcome :
       {ReplaceQuestion(machine(), kind, 1, question),
        RemoveQuestion(machine(), kind, 1),
        InsertQuestion(machine(), kind, 1, question)}) {
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.refused,
              std::string("the bank does not read whole (") + c.stopped + ")");
  }
  EXPECT_EQ(Files(), before);
  // The refusal has to come before a journal is begun, or at least leave none behind.
  EXPECT_FALSE(folder_.Exists("tfquest.journal"));
  EXPECT_FALSE(folder_.Exists("mcquest.journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileBankTest,
    ::testing::Values(
        HostileCase{
            "CountNotANumber",
            {{"mcquest.dat", "3 a A\r\nx b B\r\n"},
             {"mcchoice.001", "1\r\n2\r\n3\r\n"},
             {"mcchoice.002", ""},
             {"mcchoice.003", ""}},
            1,
            "mcquest.dat line 2: the choice count \"x\" is not a number"},
        HostileCase{"CountOutOfRange",
                    {{"mcquest.dat", "3 a A\r\n7 b B\r\n"},
                     {"mcchoice.001", "1\r\n2\r\n3\r\n"},
                     {"mcchoice.002", ""},
                     {"mcchoice.003", ""}},
                    1,
                    "mcquest.dat line 2: a choice count of 7 (3, 4 or 5 "
                    "expected)"},
        HostileCase{"MissingChoiceFile",
                    {{"mcquest.dat", "3 a A\r\n4 b B\r\n"},
                     {"mcchoice.001", "1\r\n2\r\n3\r\n"},
                     {"mcchoice.003", ""}},
                    1,
                    "mcchoice.002 is missing"},
        HostileCase{"MissingChoiceFileNoQuestionNeeds",
                    {{"mcquest.dat", "3 a A\r\n"},
                     {"mcchoice.001", "1\r\n2\r\n3\r\n"},
                     {"mcchoice.002", ""}},
                    1,
                    "mcchoice.003 is missing"},
        HostileCase{"ChoicesShort",
                    {{"mcquest.dat", "3 a A\r\n3 b B\r\n"},
                     {"mcchoice.001", "1\r\n2\r\n3\r\n4\r\n"},
                     {"mcchoice.002", ""},
                     {"mcchoice.003", ""}},
                    1,
                    "mcquest.dat line 2: its 3 choices are not all in "
                    "mcchoice.001, which ends at line 5"},
        HostileCase{"EndMarkInTheMiddle",
                    {{"tfquest.dat", "T one\r\nF two\r\n\x1aT three\r\n"}},
                    2,
                    "tfquest.dat line 3: a character 26 ends what can be "
                    "read, 9 bytes before the end"},
        HostileCase{"EmptyLine",
                    {{"tfquest.dat", "T one\r\n\r\nF two\r\n"}},
                    1,
                    "tfquest.dat line 2: a line without an answer letter"}));

// With no bytes behind it, the mark hides nothing, so the bank counts as whole and can be changed.
TEST_F(BankEditsTest, AnEndMarkAtTheVeryEndIsWhereTheBankEnds) {
  folder_.Write("tfquest.dat", "T one\r\nF two\x1a");
  const EditableBank bank =
      ReadEditableBank(machine(), QuestionKind::kTrueFalse);
  EXPECT_EQ(bank.stopped, "");
  ASSERT_EQ(bank.questions.size(), 2u);
  // A question added after the last goes before the mark, on a line of its
  // own.
  ASSERT_TRUE(
      InsertQuestion(machine(), QuestionKind::kTrueFalse, 3, {'T', "three", {}})
          .done);
  // "F two" had no line end, so it gets one before the new line goes in. The mark stays the last
  // byte; text placed after it could not be read.
  EXPECT_EQ(folder_.Read("tfquest.dat"), "T one\r\nF two\r\nT three\r\n\x1a");
}

TEST_F(BankEditsTest, CorrectingATrueFalseQuestionRewritesItsLineAlone) {
  folder_.Write("tfquest.dat", kTrueFalse);
  // What the caller believes question 2 to be. It matches the file, so the edit goes through; the
  // refusal test further down passes one that does not match.
  const EditableQuestion was{'F', "two", {}};
  const EditOutcome outcome = ReplaceQuestion(
      machine(), QuestionKind::kTrueFalse, 2, {'T', "two, mended", {}}, &was);
  ASSERT_TRUE(outcome.done) << outcome.refused;
  EXPECT_EQ(folder_.Read("tfquest.dat"),
            "T one\r\nT two, mended\r\nT three\r\n");
  // A finished edit removes its journal.
  EXPECT_FALSE(folder_.Exists("tfquest.journal"));
}

TEST_F(BankEditsTest, CorrectingChoicesKeepsTheGroupInItsFile) {
  WriteMultipleChoice();
  const auto before = Files();
  const EditOutcome outcome =
      ReplaceQuestion(machine(), QuestionKind::kMultipleChoice, 3,
                      Mc('c', "Q3 mended", {"Q3/1", "Q3/2 mended", "Q3/3"}));
  ASSERT_TRUE(outcome.done) << outcome.refused;
  // Starts from the old snapshot and replaces two entries, so the comparison also proves that
  // mcchoice.002 and mcchoice.003 kept their bytes.
  auto expected = before;
  expected["mcquest.dat"] = "3 b Q1\r\n4 b Q2\r\n3 c Q3 mended\r\n5 b Q4\r\n";
  expected["mcchoice.001"] =
      "Q1/1\r\nQ1/2\r\nQ1/3\r\nQ3/1\r\nQ3/2 mended\r\nQ3/3\r\n";
  EXPECT_EQ(Files(), expected);
}

TEST_F(BankEditsTest, AChoiceCountChangeMovesTheGroupToTheOtherFile) {
  WriteMultipleChoice();
  // Q1 goes from 3 choices to 4: its group leaves mcchoice.001 and goes
  // before Q2's in mcchoice.002, since Q1 comes before Q2.
  const EditOutcome outcome =
      ReplaceQuestion(machine(), QuestionKind::kMultipleChoice, 1,
                      Mc('b', "Q1", {"Q1/1", "Q1/2", "Q1/3", "Q1/4"}));
  ASSERT_TRUE(outcome.done) << outcome.refused;
  EXPECT_EQ(folder_.Read("mcquest.dat"),
            "4 b Q1\r\n4 b Q2\r\n3 b Q3\r\n5 b Q4\r\n");
  // With Q1's three lines gone, Q3's group moves up to the top of the file.
  EXPECT_EQ(folder_.Read("mcchoice.001"), "Q3/1\r\nQ3/2\r\nQ3/3\r\n");
  EXPECT_EQ(folder_.Read("mcchoice.002"),
            "Q1/1\r\nQ1/2\r\nQ1/3\r\nQ1/4\r\nQ2/1\r\nQ2/2\r\nQ2/3\r\nQ2/4\r\n");
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3", "4"}));
  // And back, the group going after every earlier group of its count.
  ASSERT_TRUE(ReplaceQuestion(machine(), QuestionKind::kMultipleChoice, 2,
                              Mc('b', "Q2", {"Q2/1", "Q2/2", "Q2/3"}))
                  .done);
  // Q1 now has 4 choices, so no group of 3 comes before Q2's and it lands ahead of Q3's.
  EXPECT_EQ(folder_.Read("mcchoice.001"),
            "Q2/1\r\nQ2/2\r\nQ2/3\r\nQ3/1\r\nQ3/2\r\nQ3/3\r\n");
  ASSERT_TRUE(
      ReplaceQuestion(machine(), QuestionKind::kMultipleChoice, 3,
                      Mc('b', "Q3", {"Q3/1", "Q3/2", "Q3/3", "Q3/4", "Q3/5"}))
          .done);
  // Q3 comes before Q4 in the bank, so its group goes in front of the one already there.
  EXPECT_EQ(folder_.Read("mcchoice.003"),
            "Q3/1\r\nQ3/2\r\nQ3/3\r\nQ3/4\r\nQ3/5\r\n"
            "Q4/1\r\nQ4/2\r\nQ4/3\r\nQ4/4\r\nQ4/5\r\n");
  // The counts are now 4, 3, 5 and 5, yet the order of the questions is the same as at the start.
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(BankEditsTest, RemovingAndPuttingBackGivesTheOpeningBytes) {
  folder_.Write("tfquest.dat", kTrueFalse);
  WriteMultipleChoice();
  const auto opening = Files();
  // Read before anything is removed: these copies supply the questions that are put back later.
  const EditableBank tf = ReadEditableBank(machine(), QuestionKind::kTrueFalse);
  const EditableBank mc =
      ReadEditableBank(machine(), QuestionKind::kMultipleChoice);
  ASSERT_TRUE(RemoveQuestion(machine(), QuestionKind::kTrueFalse, 2).done);
  EXPECT_EQ(folder_.Read("tfquest.dat"), "T one\r\nT three\r\n");
  ASSERT_TRUE(RemoveQuestion(machine(), QuestionKind::kMultipleChoice, 2).done);
  EXPECT_EQ(folder_.Read("mcquest.dat"), "3 b Q1\r\n3 b Q3\r\n5 b Q4\r\n");
  // Q2 was the only question with 4 choices. Its file is left empty, not deleted, because a
  // missing choice file would stop the bank from reading whole.
  EXPECT_EQ(folder_.Read("mcchoice.002"), "");
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "3", "4"}));
  // The numbers are positions at the time of the call: Q1 is still question 1, and afterwards Q3
  // has become question 1.
  ASSERT_TRUE(RemoveQuestion(machine(), QuestionKind::kMultipleChoice, 1).done);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"3", "4"}));
  // Undone in the opposite order.
  ASSERT_TRUE(InsertQuestion(machine(), QuestionKind::kMultipleChoice, 1,
                             mc.questions[0])
                  .done);
  ASSERT_TRUE(InsertQuestion(machine(), QuestionKind::kMultipleChoice, 2,
                             mc.questions[1])
                  .done);
  ASSERT_TRUE(
      InsertQuestion(machine(), QuestionKind::kTrueFalse, 2, tf.questions[1])
          .done);
  // Compares the true/false file and the four multiple-choice files at once, byte for byte.
  EXPECT_EQ(Files(), opening);
}

// An emptied bank still exists, so it accepts a question at position 1 without being created anew.
// The next one goes to position 2, one past the last.
TEST_F(BankEditsTest, RemovingTheLastQuestionsEmptiesTheFiles) {
  folder_.Write("tfquest.dat", "T only");  // no line end, as an editor left it
  ASSERT_TRUE(RemoveQuestion(machine(), QuestionKind::kTrueFalse, 1).done);
  EXPECT_EQ(folder_.Read("tfquest.dat"), "");
  ASSERT_TRUE(
      InsertQuestion(machine(), QuestionKind::kTrueFalse, 1, {'F', "a", {}})
          .done);
  ASSERT_TRUE(
      InsertQuestion(machine(), QuestionKind::kTrueFalse, 2, {'T', "b", {}})
          .done);
  EXPECT_EQ(folder_.Read("tfquest.dat"), "F a\r\nT b\r\n");
}

// Both files end without a CR LF here, the question file after "B" and the choice file after "6".
// Without the added line ends the new text would run on in the same line, as in "67".
TEST_F(BankEditsTest, AddingAfterALineWithoutItsEndEndsItFirst) {
  folder_.Write("mcquest.dat", "3 a A\r\n3 b B");
  folder_.Write("mcchoice.001", "1\r\n2\r\n3\r\n4\r\n5\r\n6");
  folder_.Write("mcchoice.002", "");
  folder_.Write("mcchoice.003", "");
  ASSERT_TRUE(InsertQuestion(machine(), QuestionKind::kMultipleChoice, 3,
                             Mc('c', "C", {"7", "8", "9"}))
                  .done);
  EXPECT_EQ(folder_.Read("mcquest.dat"), "3 a A\r\n3 b B\r\n3 c C\r\n");
  EXPECT_EQ(folder_.Read("mcchoice.001"),
            "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
}

TEST_F(BankEditsTest, AGroupJoinsItsFileBeforeTheDebrisOfACutShortSave) {
  folder_.Write("mcquest.dat", "3 a A\r\n");
  folder_.Write("mcchoice.001", "1\r\n2\r\n3\r\nx\r\n");  // x: debris
  folder_.Write("mcchoice.002", "");
  folder_.Write("mcchoice.003", "");
  ASSERT_TRUE(InsertQuestion(machine(), QuestionKind::kMultipleChoice, 2,
                             Mc('a', "B", {"4", "5", "6"}))
                  .done);
  EXPECT_EQ(folder_.Read("mcchoice.001"),
            "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nx\r\n");
}

TEST_F(BankEditsTest, RefusesWhatTheFilesCannotHoldOrNoLongerHold) {
  folder_.Write("tfquest.dat", kTrueFalse);
  WriteMultipleChoice();
  const auto before = Files();
  // Pairs the outcome of an edit with the wording expected for it.
  struct Refusal {
    EditOutcome outcome;
    const char* reason;
  };
  // Question 2 really is F with the text "two", so this stands for a copy that has gone out of
  // date.
  const EditableQuestion stale{'T', "not two", {}};
  // The edits run one after the other while the array is filled. As each is refused, the next
  // still meets the opening bank. The limits tried are these: an insertion may go one past the
  // last of 3 questions, so 5 is the first number out of range; 'd' would need a fourth choice;
  // and a choice of 256 characters is over the length allowed.
  const Refusal refusals[] = {
      {ReplaceQuestion(machine(), QuestionKind::kTrueFalse, 4, {'T', "x", {}}),
       "there is no question 4 (the bank holds 3)"},
      {RemoveQuestion(machine(), QuestionKind::kTrueFalse, 0),
       "there is no question 0 (the bank holds 3)"},
      {InsertQuestion(machine(), QuestionKind::kTrueFalse, 5, {'T', "x", {}}),
       "a question can go at 1 to 4"},
      {RemoveQuestion(machine(), QuestionKind::kTrueFalse, 2, &stale),
       "question 2 was changed by another program meanwhile"},
      {ReplaceQuestion(machine(), QuestionKind::kTrueFalse, 1, {'a', "x", {}}),
       "the answer must be T or F"},
      {ReplaceQuestion(machine(), QuestionKind::kTrueFalse, 1,
                       {'T', "tab\there", {}}),
       "the text holds a control character"},
      {ReplaceQuestion(machine(), QuestionKind::kMultipleChoice, 1,
                       Mc('d', "x", {"1", "2", "3"})),
       "the answer must be the letter of one of its choices"},
      {ReplaceQuestion(machine(), QuestionKind::kMultipleChoice, 1,
                       Mc('a', "x", {"1", "2"})),
       "a question needs 3 to 5 choices"},
      {ReplaceQuestion(machine(), QuestionKind::kMultipleChoice, 1,
                       Mc('a', "x", {"1", "2", std::string(256, 'c')})),
       "a choice is too long"},
  };
  for (const Refusal& refusal : refusals) {
    EXPECT_FALSE(refusal.outcome.done);
    EXPECT_EQ(refusal.outcome.refused, refusal.reason);
  }
  // One comparison after the whole series is enough: a write by any of the edits would normally
  // show up here.
  EXPECT_EQ(Files(), before);
}

// Expects three syncs for the journal, two to make it and one for its removal, plus one for each
// bank file whose bytes change.
TEST_F(BankEditsTest, ACorrectionSyncsTheJournalEachChangedFileAndTheFolder) {
  folder_.Write("tfquest.dat", kTrueFalse);
  WriteMultipleChoice();
  SyncCountingHost host;
  // Put in place after the bank files are written, just before the edits whose syncs are counted.
  UseFileHost(host);
  struct Case {
    const char* name;
    EditOutcome outcome;
    int syncs;
  };
  // The order of the cases matters, because each edit works on what the earlier ones left. The
  // choice count case keeps the "Q2!" and "Q2/1!" of the case before it but drops a choice, which
  // changes mcquest.dat and takes the group from mcchoice.002 to mcchoice.001: 3 + 3 = 6. The last
  // case repeats the text written by the first, so there is nothing to write and not even a
  // journal is made.
  const Case cases[] = {
      // journal bytes, journal entry, tfquest.dat, journal removal
      {"true/false text",
       ReplaceQuestion(machine(), QuestionKind::kTrueFalse, 2,
                       {'F', "two!", {}}),
       4},
      {"multiple-choice choice",
       ReplaceQuestion(machine(), QuestionKind::kMultipleChoice, 2,
                       Mc('b', "Q2", {"Q2/1", "Q2/2!", "Q2/3", "Q2/4"})),
       4},  // mcquest.dat does not change, mcchoice.002 does
      {"multiple-choice text and choice",
       ReplaceQuestion(machine(), QuestionKind::kMultipleChoice, 2,
                       Mc('b', "Q2!", {"Q2/1!", "Q2/2", "Q2/3", "Q2/4"})),
       5},
      {"choice count",
       ReplaceQuestion(machine(), QuestionKind::kMultipleChoice, 2,
                       Mc('b', "Q2!", {"Q2/1!", "Q2/2", "Q2/3"})),
       6},
      {"nothing changes",
       ReplaceQuestion(machine(), QuestionKind::kTrueFalse, 2,
                       {'F', "two!", {}}),
       0},
  };
  for (const Case& c : cases) {
    // Checked first, since the sync count of a refused edit would say nothing about its cost.
    ASSERT_TRUE(c.outcome.done) << c.name << ": " << c.outcome.refused;
    EXPECT_EQ(c.outcome.syncs, c.syncs) << c.name;
  }
  // The outcomes carry their own counts; this compares them with the 19 syncs that really reached
  // the host, so one that an edit forgot to report would show here.
  EXPECT_EQ(host.syncs, 4 + 4 + 5 + 6);
}

}  // namespace
}  // namespace talno::testing
