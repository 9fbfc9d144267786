// The bank out and in again: export then import into an empty folder gives
// the same bank files byte for byte, import then export the same GIFT text;
// and imports into banks that exist, that another editor left without a
// final line end, or that a full or write-protected disk refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "exchange/aiken_format.h"
#include "exchange/csv_format.h"
#include "exchange/gift_format.h"
#include "support/bank_check.h"
#include "support/exchange_test.h"
#include "support/faulty_file_host.h"

namespace talno::testing {
namespace {

// `kinds` says what the format can hold. It limits what is read for the export and decides which
// bank files the import must make.
struct FormatCase {
  const char* name;
  std::string (*write)(const std::vector<ExchangeQuestion>&);
  ParsedQuestions (*parse)(std::string_view);
  ExchangeKinds kinds;
};

std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
  return out << c.name;
}

class RoundTripTest : public ExchangeTest,
                      public ::testing::WithParamInterface<FormatCase> {};

// This compares bytes of the bank files and not parsed questions, so line ends and the order
// within the choice files are covered too.
TEST_P(RoundTripTest, ExportThenImportGivesTheSameBankFiles) {
  const FormatCase& c = GetParam();
  WriteBank(kMixedBank);
  const BankContents bank = Read(c.kinds);
  ASSERT_TRUE(bank.found);
  // A question that can't be written would make the files differ for a reason that has nothing to
  // do with the round trip, so it ends the test here.
  for (const ExchangeQuestion& question : bank.questions) {
    ASSERT_FALSE(WhyNotWritable(question)) << question.text;
  }
  const std::string file = c.write(bank.questions);

  // A TempFolder becomes the current folder, and Add writes there. The bank must therefore be read
  // before this line.
  TempFolder empty;
  const ParsedQuestions parsed = c.parse(file);
  ASSERT_TRUE(parsed.refusals.empty())
      << parsed.refusals[0].line << ": " << parsed.refusals[0].reason << "\n"
      << file;
  Add(parsed.questions);
  for (size_t i = 0; i < kBankFileNames.size(); ++i) {
    // The first name is tfquest.dat; the others are the multiple-choice files. An Aiken import
    // brings no true/false questions, so it must not even make an empty tfquest.dat.
    const bool kept = i == 0 ? c.kinds.true_false : c.kinds.multiple_choice;
    if (!kept) {
      EXPECT_FALSE(empty.Exists(kBankFileNames[i])) << kBankFileNames[i];
      continue;
    }
    EXPECT_EQ(ToHex(empty.Read(kBankFileNames[i])), ToHex(kMixedBank[i]))
        << kBankFileNames[i] << " through\n"
        << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTripTest,
    ::testing::Values(FormatCase{"Gift", WriteGift, ParseGift, {true, true}},
                      FormatCase{"Csv", WriteCsv, ParseCsv, {true, true}},
                      FormatCase{
                          "Aiken", WriteAiken, ParseAiken, {false, true}}),
    ::testing::PrintToStringParamName());

TEST_F(ExchangeTest, ImportThenExportGivesTheSameGiftText) {
  WriteBank(kMixedBank);
  const std::string gift = WriteGift(Read().questions);
  // The first Read must come before this folder is made and the second after it, as both read the
  // current folder.
  TempFolder empty;
  Add(ParseGift(gift).questions);
  EXPECT_EQ(WriteGift(Read().questions), gift);
}

// A CodeRange is the first code and the count, so {3, 2} means codes 3 and 4. The kinds are
// numbered apart although they are mixed in the file. Choices go by their number: three to
// mcchoice.001, four to .002, five to .003. Q3 therefore adds its lines right after those of Q1,
// and Q2 begins the second file.
TEST_F(ExchangeTest, AddsAtTheEndInFileOrderWithTheNextCodes) {
  folder_.Write("tfquest.dat", "T One.\r\nF Two.\r\n");
  folder_.Write("mcquest.dat", "3 a Q1\r\n");
  folder_.Write("mcchoice.001", "x\r\ny\r\nz\r\n");
  folder_.Write("mcchoice.002", "");
  folder_.Write("mcchoice.003", "");
  const AddedCodes added = Add(ParseGift("Three. {T}\n\n"
                                         "Q2 {~a =b ~c ~d}\n\n"
                                         "Four. {F}\n\n"
                                         "Q3 {~a ~b =c}\n")
                                   .questions);
  EXPECT_EQ(added.true_false, (CodeRange{3, 2}));
  EXPECT_EQ(added.multiple_choice, (CodeRange{2, 2}));
  EXPECT_EQ(BankFiles(),
            (std::array<std::string, 5>{
                "T One.\r\nF Two.\r\nT Three.\r\nF Four.\r\n",
                "3 a Q1\r\n4 b Q2\r\n3 c Q3\r\n",
                "x\r\ny\r\nz\r\na\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\nd\r\n", ""}));
}

// Without the missing line end, "z" and the new "a" would become one line, and the choices of Q3
// would be one line short. The file .002 gets its line end too, although no question is added to
// it, while the empty .003 stays empty.
TEST_F(ExchangeTest, ChoiceFilesWithoutAFinalLineEndStayInStep) {
  // Another editor saved the bank without the last line ends.
  folder_.Write("mcquest.dat", "3 a Q1\r\n4 b Q2");
  folder_.Write("mcchoice.001", "x\r\ny\r\nz");
  folder_.Write("mcchoice.002", "1\r\n2\r\n3\r\n4");
  folder_.Write("mcchoice.003", "");
  const AddedCodes added =
      Add(ParseAiken("Q3\nA. a\nB. b\nC. c\nANSWER: C\n").questions);
  EXPECT_EQ(added.multiple_choice, (CodeRange{3, 1}));
  EXPECT_EQ(BankFiles(),
            (std::array<std::string, 5>{
                "(none)", "3 a Q1\r\n4 b Q2\r\n3 c Q3\r\n",
                "x\r\ny\r\nz\r\na\r\nb\r\nc\r\n", "1\r\n2\r\n3\r\n4\r\n", ""}));
}

// Another program saved a question after the file was read and before the
// commit took the lock: the codes told follow that question.
class ForeignSaveHost : public FaultyFileHost {
 public:
  int Lock(int fd, int operation) override {
    // Only the first lock is preceded by the foreign question. It is written before the real lock
    // is taken, through a plain descriptor that appends.
    if (!done_) {
      done_ = true;
      const int other = ::open("tfquest.dat", O_WRONLY | O_APPEND);
      EXPECT_EQ(::write(other, "F Foreign.\r\n", 12), 12);
      ::close(other);
    }
    return FaultyFileHost::Lock(fd, operation);
  }

 private:
  bool done_ = false;
};

// The bank holds one question when the import begins, so codes counted then would start at 2. The
// foreign question takes 2, and the three new ones land on 3 to 5.
TEST_F(ExchangeTest, CodesToldAreWhereTheQuestionsLanded) {
  folder_.Write("tfquest.dat", "T One.\r\n");
  ForeignSaveHost host;
  const AddedCodes added =
      Add(ParseGift("Two. {T}\n\nFour. {F}\n\nFive. {T}\n").questions, host);
  EXPECT_EQ(added.true_false, (CodeRange{3, 3}));
  EXPECT_EQ(folder_.Read("tfquest.dat"),
            "T One.\r\nF Foreign.\r\nT Two.\r\nF Four.\r\nT Five.\r\n");
}

// Another program made the bank and saved a question into it between this
// import finding no bank and making one.
class BankMadeMeanwhileHost : public FaultyFileHost {
 public:
  int Open(const std::string& path, int flags, int mode) override {
    // Only an open that may create the file sets this off, so an earlier look for the bank still
    // finds none. The other question is in place before the real open runs with its own flags.
    if (path == "tfquest.dat" && (flags & O_CREAT) != 0 && !done_) {
      done_ = true;
      const int other = ::open("tfquest.dat", O_WRONLY | O_CREAT, 0666);
      EXPECT_EQ(::write(other, "F Other.\r\n", 10), 10);
      ::close(other);
    }
    return FaultyFileHost::Open(path, flags, mode);
  }

 private:
  bool done_ = false;
};

// An open that empties the file would lose "F Other."; it must stay, and the new question gets
// code 2 after it.
TEST_F(ExchangeTest, MakingABankNeverEmptiesOneMadeMeanwhile) {
  BankMadeMeanwhileHost host;
  const AddedCodes added = Add(ParseGift("Mine. {T}\n").questions, host);
  EXPECT_EQ(added.true_false, (CodeRange{2, 1}));
  EXPECT_EQ(folder_.Read("tfquest.dat"), "F Other.\r\nT Mine.\r\n");
}

// Choices are matched to questions by their place in the file. Had the three old lines stayed, Q
// would show them as its choices.
TEST_F(ExchangeTest, ANewBankDropsChoicesLeftWithoutTheirQuestions) {
  folder_.Write("mcchoice.001", "old\r\nold\r\nold\r\n");
  Add(ParseGift("Q {=a ~b ~c}\n").questions);
  EXPECT_EQ(BankFiles(),
            (std::array<std::string, 5>{"(none)", "3 a Q\r\n",
                                        "a\r\nb\r\nc\r\n", "", ""}));
}

// `error` is the errno that the faulty host gives for the write, and `code` the number that the
// RuntimeError must carry.
struct DiskFault {
  const char* name;
  int error;
  int code;  // the run-time error number
};

std::ostream& operator<<(std::ostream& out, const DiskFault& c) {
  return out << c.name;
}

class ImportFaultTest : public ExchangeTest,
                        public ::testing::WithParamInterface<DiskFault> {};

TEST_P(ImportFaultTest, EndsWithTheRunTimeErrorAndAddsNothing) {
  // The first write of each file of a commit fails in turn (the journal,
  // the choices, the question lines): the kind stays as it was, and a kind
  // committed before it stays whole.
  const struct {
    // The files stand in the order in which an import writes them: true/false is committed before
    // multiple choice. The new question has three choices, so mcchoice.001 is the choice file that
    // is written.
    const char* file;
    int after;  // writes of that file that succeed first
  } cases[] = {{"tfquest.journal", 0},
               {"tfquest.dat", 0},
               {"mcquest.journal", 0},
               {"mcchoice.001", 0},
               {"mcquest.dat", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " write " + std::to_string(c.after + 1));
    // The bank is written anew for each case, because a fault in a multiple-choice file leaves "T
    // Two." added.
    folder_.Write("tfquest.dat", "T One.\r\n");
    folder_.Write("mcquest.dat", "3 a Q\r\n");
    folder_.Write("mcchoice.001", "x\r\ny\r\nz\r\n");
    folder_.Write("mcchoice.002", "");
    folder_.Write("mcchoice.003", "");
    FaultyFileHost host({.op = FileOp::kWrite,
                         .error = GetParam().error,
                         .file = c.file,
                         .after = c.after});
    // Passed in by reference and not returned, so that the count of a kind already committed is
    // still known after the exception.
    AddedCodes added;
    try {
      AddToBank(host, io_,
                ParseGift("Two. {T}\n\nThree {=a ~b ~c}\n").questions, added);
      ADD_FAILURE() << "no run-time error";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code(), GetParam().code);
    }
    // A fault in a "tf" file ends the import before multiple choice is begun, so nothing is added.
    // With a fault in an "mc" file the true/false question is already in the bank and must stay.
    const bool true_false_failed = std::string(c.file).rfind("tf", 0) == 0;
    EXPECT_EQ(added.true_false.count, true_false_failed ? 0 : 1);
    EXPECT_EQ(added.multiple_choice.count, 0);
    EXPECT_EQ(folder_.Read("tfquest.dat"),
              true_false_failed ? "T One.\r\n" : "T One.\r\nT Two.\r\n");
    EXPECT_EQ(folder_.Read("mcquest.dat"), "3 a Q\r\n");
    // An empty result means that the check found nothing wrong. It also looks at the choice files,
    // which the comparisons above leave out.
    EXPECT_EQ(CheckBankFiles(folder_.path(), /*exact=*/true), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ImportFaultTest,
    ::testing::Values(DiskFault{"DiskFull", ENOSPC, 101},
                      DiskFault{"WriteProtected", EROFS, 150},
                      DiskFault{"AccessDenied", EACCES, 5}),
    ::testing::PrintToStringParamName());

TEST_F(ExchangeTest, ReadingAnEmptyFolderFindsNoBank) {
  EXPECT_FALSE(Read().found);
  // One empty bank file is enough for a bank to be found, which tells a bank without questions
  // from no bank at all.
  folder_.Write("tfquest.dat", "");
  const BankContents bank = Read();
  EXPECT_TRUE(bank.found);
  EXPECT_TRUE(bank.questions.empty());
}

// In turn: an answer that is neither T nor F, a form feed in the text, answer d with three
// choices, seven choices, and a line feed within a choice. The seven-choice question has no lines
// in the choice files, so the six in mcchoice.001 belong to the first and third questions.
TEST_F(ExchangeTest, QuestionsNoFormatCanHoldAreFound) {
  folder_.Write("tfquest.dat", "X Not T or F.\r\nT A form\x0c feed.\r\n");
  folder_.Write("mcquest.dat",
                "3 d Beyond the choices\r\n7 a Seven\r\n3 a Choice\r\n");
  folder_.Write("mcchoice.001", "1\r\n2\r\n3\r\n1\r\nline\nfeed\r\n3\r\n");
  folder_.Write("mcchoice.002", "");
  folder_.Write("mcchoice.003", "");
  const BankContents bank = Read();
  // Reading must keep all five, since a question dropped here could not be reported as left out.
  ASSERT_EQ(bank.questions.size(), 5u);
  for (const ExchangeQuestion& question : bank.questions) {
    EXPECT_TRUE(WhyNotWritable(question)) << question.text;
  }
}

}  // namespace
}  // namespace talno::testing
