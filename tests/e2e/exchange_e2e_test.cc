// talno export and talno import through the built program: what each run
// prints, its exit status and the bank files it leaves; a bank typed on the
// entry screens exported; questions imported and then printed by the
// fast-printing generator; two imports into one folder at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

constexpr char kNone[] = "(none)";

struct CommandCase {
  const char* name;
  std::map<std::string, std::string> files;  // in the folder beforehand
  std::vector<std::string> arguments;
  int exit_status;
  std::string out;
  std::string err;
  std::map<std::string, std::string> after;  // kNone: must not exist
  std::optional<std::string> fifo = std::nullopt;
};

std::ostream& operator<<(std::ostream& out, const CommandCase& c) {
  return out << c.name;
}

const std::string kGoodAndBad =
    "::Q1:: The sun is a star. {T}\n"
    "\n"
    "Capital of France? {=Paris}\n";

const std::string kMixedBankGift =
    "::TF 1:: Caf\xC3\xA9 is coffee. {T}\n"
    "\n"
    "::MC 1:: Which is even? {~3 =4 ~5}\n";

// The codes in an import's line: "(codes 1-3, 7)" gives 1, 2, 3 and 7.
std::set<int> CodesTold(const std::string& line) {
  std::set<int> codes;
  const size_t open = line.find("(code");
  if (open == std::string::npos) return codes;
  std::istringstream ranges(
      line.substr(line.find(' ', open) + 1,
                  line.find(')', open) - line.find(' ', open) - 1));
  for (std::string range; std::getline(ranges, range, ',');) {
    const size_t dash = range.find('-');
    const int first = std::stoi(range.substr(0, dash));
    const int last =
        dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
    for (int code = first; code <= last; ++code) codes.insert(code);
  }
  return codes;
}

class CommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, PrintsExitsAndLeavesTheBankAsExpected) {
  const CommandCase& c = GetParam();
  WorkFolder folder;
  for (const auto& [name, bytes] : c.files) {
    std::filesystem::create_directories(
        std::filesystem::path(folder.PathOf(name)).parent_path());
    folder.Write(name, bytes);
  }
  if (c.fifo) {
    ASSERT_EQ(::mkfifo(folder.PathOf(*c.fifo).c_str(), 0600), 0);
  }
  const PlainRun run =
      RunWithoutTerminal(folder.path(), TALNO_BINARY, c.arguments);
  EXPECT_EQ(run.exit_status, c.exit_status);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  for (const auto& [name, bytes] : c.after) {
    if (bytes == kNone) {
      EXPECT_FALSE(folder.Exists(name)) << name;
    } else {
      EXPECT_EQ(folder.Read(name), bytes) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Import, CommandTest,
    ::testing::Values(
        CommandCase{"RefusedAsAWholeByDefault",
                    {{"quiz.gift", kGoodAndBad}},
                    {"import", "quiz.gift"},
                    1,
                    "Nothing added: 1 question refused; --skip-invalid adds "
                    "the other 1.\n",
                    "quiz.gift:3: a short-answer question, which the bank "
                    "cannot hold\n",
                    {{"tfquest.dat", kNone}}},
        CommandCase{"SkipInvalidAddsTheOthers",
                    {{"quiz.gift", kGoodAndBad}, {"tfquest.dat", "F Old.\r\n"}},
                    {"import", "--skip-invalid", "quiz.gift"},
                    1,
                    "Added 1 true/false question (code 2) and 0 "
                    "multiple-choice questions; 1 question refused.\n",
                    "quiz.gift:3: a short-answer question, which the bank "
                    "cannot hold\n",
                    {{"tfquest.dat", "F Old.\r\nT The sun is a star.\r\n"}}},
        CommandCase{"AllAddedIntoAFolderThatIsMade",
                    {{"list.csv",
                      "kind,answer,question,choice a,choice b,"
                      "choice c\r\n"
                      "mc,b,\"Odd, or even?\",1,2,3\r\n"
                      "tf,f,Ice is hot.,,,\r\n"}},
                    {"import", "list.csv", "bank"},
                    0,
                    "Added 1 true/false question (code 1) and 1 "
                    "multiple-choice question (code 1).\n",
                    "",
                    {{"bank/tfquest.dat", "F Ice is hot.\r\n"},
                     {"bank/mcquest.dat", "3 b Odd, or even?\r\n"},
                     {"bank/mcchoice.001", "1\r\n2\r\n3\r\n"}}},
        CommandCase{"FormatGivenOverTheName",
                    {{"quiz.dat", "Q\nA. 1\nB. 2\nC. 3\nANSWER: C\n"}},
                    {"import", "--format", "aiken", "quiz.dat"},
                    0,
                    "Added 0 true/false questions and 1 multiple-choice "
                    "question (code 1).\n",
                    "",
                    {{"mcquest.dat", "3 c Q\r\n"}}},
        CommandCase{"FormatNotToldByTheName",
                    {{"quiz.doc", ""}},
                    {"import", "quiz.doc"},
                    2,
                    "",
                    "talno import: cannot tell the format of 'quiz.doc' from "
                    "its name; give --format gift, aiken or csv\n"
                    "Usage: talno import [--format gift|aiken|csv] "
                    "[--skip-invalid] FILE [FOLDER]\n"
                    "Try 'talno import --help' for more.\n",
                    {}},
        CommandCase{"NoFile",
                    {},
                    {"import"},
                    2,
                    "",
                    "talno import: which file? FILE is missing\n"
                    "Usage: talno import [--format gift|aiken|csv] "
                    "[--skip-invalid] FILE [FOLDER]\n"
                    "Try 'talno import --help' for more.\n",
                    {}},
        CommandCase{"MissingFile",
                    {},
                    {"import", "gone.gift"},
                    2,
                    "",
                    "talno import: gone.gift: No such file or directory\n",
                    {{"tfquest.dat", kNone}}},
        CommandCase{"FifoRefusedNotWaitedOn",
                    {},
                    {"import", "pipe.gift"},
                    5,
                    "",
                    "talno import: pipe.gift: not a regular file\n",
                    {{"tfquest.dat", kNone}},
                    "pipe.gift"}),
    ::testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(
    Export, CommandTest,
    ::testing::Values(
        CommandCase{"GiftByDefault",
                    {{"tfquest.dat", "T Caf\x82 is coffee.\r\n"},
                     {"mcquest.dat", "3 b Which is even?\r\n"},
                     {"mcchoice.001", "3\r\n4\r\n5\r\n"},
                     {"mcchoice.002", ""},
                     {"mcchoice.003", ""}},
                    {"export"},
                    0,
                    kMixedBankGift,
                    "",
                    {}},
        CommandCase{"CsvOfOneKindFromAFolder",
                    {{"b/tfquest.dat", "T Caf\x82 is coffee.\r\n"}},
                    {"export", "--format=csv", "--kind", "tf", "b"},
                    0,
                    "kind,code,answer,question,choice a,choice b,choice "
                    "c,choice d,choice e\r\n"
                    "tf,1,T,Caf\xC3\xA9 is coffee.,,,,,\r\n",
                    "",
                    {}},
        CommandCase{"AikenOfTrueFalseRefused",
                    {{"tfquest.dat", "T Q\r\n"}},
                    {"export", "--format", "aiken", "--kind", "tf"},
                    2,
                    "",
                    "talno export: Aiken holds multiple-choice questions "
                    "only; give --kind mc or another format\n"
                    "Usage: talno export [--format gift|aiken|csv] [--kind "
                    "tf|mc|both] [FOLDER]\n"
                    "Try 'talno export --help' for more.\n",
                    {}},
        CommandCase{"NoBank",
                    {},
                    {"export"},
                    1,
                    "",
                    "talno export: no question bank in '.'\n",
                    {}},
        CommandCase{"QuestionNoFormatHoldsLeftOut",
                    {{"tfquest.dat", "T Good.\r\nx Bad.\r\n"}},
                    {"export", "--kind", "tf"},
                    1,
                    "::TF 1:: Good. {T}\n",
                    "talno export: tfquest.dat line 2 left out: its answer "
                    "is not T or F\n",
                    {}}),
    ::testing::PrintToStringParamName());

// Standard output on a full disk: each command ends with the run-time
// error of the failed write, and an import has still added its questions.
// The export of a bank of 5,000 questions is written in chunks on worker
// threads where the machine has processors to spare.
TEST(ExchangeE2eTest, FullDiskEndsWithTheRunTimeError) {
  struct {
    const char* command;
    int questions;  // in the bank beforehand, "T Q" each
    const char* report;
  } const cases[] = {
      {"export", 1, "talno export: Runtime error 101: disk write error\n"},
      {"export", 5000, "talno export: Runtime error 101: disk write error\n"},
      {"import q.gift", 1,
       "talno import: cannot write to standard output: No space left on "
       "device\n"},
      {"import --help", 1,
       "talno import: cannot write to standard output: No space left on "
       "device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + std::string(" ") + std::to_string(c.questions));
    WorkFolder folder;
    std::string bank;
    for (int i = 0; i < c.questions; ++i) bank += "T Q\r\n";
    folder.Write("tfquest.dat", bank);
    folder.Write("q.gift", "R {F}\n");
    const PlainRun run =
        RunWithoutTerminal(folder.path(), "/bin/sh",
                           {"-c", std::string("exec '") + TALNO_BINARY + "' " +
                                      c.command + " >/dev/full"});
    EXPECT_EQ(run.exit_status, 101);
    EXPECT_EQ(run.err, c.report);
    EXPECT_EQ(
        folder.Read("tfquest.dat"),
        std::string(c.command) == "import q.gift" ? bank + "F R\r\n" : bank);
  }
}

// A reader that stops early ends the export as it ends any filter, by the
// signal of the closed pipe, without a report: one that takes nothing, and
// one that stops in the middle, where an export written on worker threads
// has its chunks written by a thread of their own.
TEST(ExportE2eTest, ClosedPipeEndsItQuietly) {
  WorkFolder folder;
  // More than a pipe holds, and more than the first chunk of an export
  // written on worker threads.
  std::string bank;
  for (int i = 0; i < 5000; ++i) bank += "T " + std::string(100, 'q') + "\r\n";
  folder.Write("tfquest.dat", bank);
  for (const char* reader : {"true", "head -c 300000 >/dev/null"}) {
    SCOPED_TRACE(reader);
    const PlainRun run = RunWithoutTerminal(
        folder.path(), "/bin/bash",
        {"-c", std::string("'") + TALNO_BINARY + "' export | " + reader +
                   "; exit ${PIPESTATUS[0]}"});
    EXPECT_EQ(run.exit_status, 128 + SIGPIPE);
    EXPECT_EQ(run.err, "");
  }
}

// The screens' bank, typed with real keys (an accented letter included),
// comes out as GIFT in UTF-8.
TEST(ExportE2eTest, BankEnteredOnTheEntryScreens) {
  PtySession session;
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(EnterTrueFalseQuestion(session, "Caf\xC3\xA9 {is} coffee.", "t"));
  ASSERT_TRUE(EnterMultipleChoiceQuestion(
      session, {"Which is 2 = 2?", "b", {"no", "yes", "~maybe"}}));
  session.Send("5");
  ASSERT_EQ(session.WaitForExit(), 0);

  const PlainRun run =
      RunWithoutTerminal(session.folder().path(), TALNO_BINARY, {"export"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out,
            "::TF 1:: Caf\xC3\xA9 \\{is\\} coffee. {T}\n"
            "\n"
            "::MC 1:: Which is 2 \\= 2? {~no =yes ~\\~maybe}\n");
}

// Questions a teacher wrote by hand, added after a bank's one question and
// printed by code: their own texts, choices and answers.
TEST(ImportE2eTest, ImportedQuestionsArePrintedByTheFastGenerator) {
  PtySession session;
  session.folder().Write("mcquest.dat", "3 a Old?\r\n");
  session.folder().Write("mcchoice.001", "x\r\ny\r\nz\r\n");
  session.folder().Write("mcchoice.002", "");
  session.folder().Write("mcchoice.003", "");
  session.folder().Write("quiz.gift",
                         "// Chapter 3\n"
                         "::Planets:: Which planet is red?\n"
                         "{\n"
                         "  ~Venus\n"
                         "  =Mars # right\n"
                         "  ~Earth\n"
                         "  ~Jupiter\n"
                         "}\n");
  const PlainRun run = RunWithoutTerminal(session.folder().path(), TALNO_BINARY,
                                          {"import", "quiz.gift"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Added 0 true/false questions and 1 multiple-choice question "
            "(code 2).\n");

  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForRow(session, "1", 2, kMultipleChoiceMenu));
  ASSERT_TRUE(SendAndWaitForRow(session, "3", 3,
                                "How many questions will be in this test?"));
  ASSERT_TRUE(SendAndWaitForRow(session, "2\r", 6,
                                "Enter the codes of the questions."));
  ASSERT_TRUE(SendAndWaitForRow(session, "2 1\r", 9,
                                "printer paper(if necessary) and press"));
  ASSERT_TRUE(SendAndWaitForRow(session, "n", 2, kMultipleChoiceMenu));
  EXPECT_TRUE(FileHolds(session, "LPT1",
                        " \r\n1, Which planet is red?\r\na,Venus\r\nb,Mars\r\n"
                        "c,Earth\r\nd,Jupiter\r\n"
                        " \r\n2, Old?\r\na,x\r\nb,y\r\nc,z\r\n"));
  EXPECT_TRUE(FileHolds(session, "answer.dat", "b\r\na\r\n"));
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));
  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0);
}

// Imports a.gift and b.gift into `folder` by two programs started at once;
// what each says goes to a.gift.out or b.gift.out.
void ImportAtOnce(const WorkFolder& folder) {
  std::vector<pid_t> children;
  for (const char* name : {"a.gift", "b.gift"}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::chdir(folder.path().c_str()) != 0) ::_exit(99);
      const std::string out = std::string(name) + ".out";
      const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT, 0600);
      if (out_fd < 0 || ::dup2(out_fd, STDOUT_FILENO) < 0) ::_exit(97);
      ::execl(TALNO_BINARY, TALNO_BINARY, "import", name,
              static_cast<char*>(nullptr));
      ::_exit(98);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

// Two imports into one folder at the same time: each save holds the lock on
// the question file, so every question keeps its own choices.
TEST(ImportE2eTest, TwoImportsAtOnceKeepEveryQuestionWhole) {
  WorkFolder folder;
  constexpr int kEach = 100;
  for (const char* name : {"a", "b"}) {
    std::string gift;
    for (int i = 0; i < kEach; ++i) {
      const std::string id = std::string(name) + std::to_string(i);
      const int count = 3 + i % 3;
      gift.append("Q ").append(id).append(" {=").append(id).append("-1");
      for (int k = 2; k <= count; ++k) {
        gift.append(" ~").append(id).append("-").append(std::to_string(k));
      }
      gift += "}\n\n";
    }
    folder.Write(std::string(name) + ".gift", gift);
  }
  ASSERT_NO_FATAL_FAILURE(ImportAtOnce(folder));
  // Export reads the bank by its own rules: each question's choices must be
  // its own ("Q a7" has a7-1 to a7-n, the first right).
  const PlainRun run = RunWithoutTerminal(folder.path(), TALNO_BINARY,
                                          {"export", "--format", "csv"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  int rows = 0;
  std::map<char, std::set<int>> landed;  // codes by import, from the bank
  size_t start = run.out.find("\r\n") + 2;
  while (start < run.out.size()) {
    const size_t end = run.out.find("\r\n", start);
    const std::string row = run.out.substr(start, end - start);
    start = end + 2;
    ++rows;
    // mc,CODE,a,Q ID,ID-1,ID-2,ID-3,...
    const size_t q = row.find(",Q ");
    ASSERT_NE(q, std::string::npos) << row;
    const std::string id = row.substr(q + 3, row.find(',', q + 3) - q - 3);
    const int count = 3 + std::stoi(id.substr(1)) % 3;
    std::string expected = "a,Q " + id;
    for (int k = 1; k <= 5; ++k) {
      expected += ",";
      if (k <= count) expected += id + "-" + std::to_string(k);
    }
    EXPECT_EQ(row.substr(row.find(",a,Q ") + 1), expected) << row;
    landed[id[0]].insert(std::stoi(row.substr(3)));
  }
  EXPECT_EQ(rows, 2 * kEach);
  // Each import told the codes its questions really got.
  for (const char name : {'a', 'b'}) {
    const std::optional<std::string> told =
        folder.Read(std::string(1, name) + ".gift.out");
    ASSERT_TRUE(told);
    EXPECT_EQ(CodesTold(*told), landed[name]) << *told;
  }
}

// Two imports of many true/false questions into an empty folder at the same
// time: one names its staged lines as the new bank, the other then finds it
// there (or finds the name taken as it links, and copies instead); either
// way both sets of lines are in the bank, each in one piece, at the codes
// told.
TEST(ImportE2eTest, TwoLargeImportsIntoAnEmptyFolderKeepEveryLine) {
  WorkFolder folder;
  constexpr int kEach = 5000;  // about 300 KB of lines each
  for (const char* name : {"a", "b"}) {
    std::string gift;
    for (int i = 0; i < kEach; ++i) {
      gift.append("S ").append(name).append(std::to_string(i));
      gift.append(" ").append(40, 'x').append(" {T}\n\n");
    }
    folder.Write(std::string(name) + ".gift", gift);
  }
  ASSERT_NO_FATAL_FAILURE(ImportAtOnce(folder));
  const PlainRun run = RunWithoutTerminal(folder.path(), TALNO_BINARY,
                                          {"export", "--format", "csv"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  std::map<char, std::set<int>> landed;  // codes by import, from the bank
  std::map<char, int> next;              // each import's lines in order
  size_t start = run.out.find("\r\n") + 2;
  while (start < run.out.size()) {
    const size_t end = run.out.find("\r\n", start);
    const std::string row = run.out.substr(start, end - start);
    start = end + 2;
    // tf,CODE,T,S ID xxx...,,,,,
    const size_t text = row.find(",T,S ");
    ASSERT_NE(text, std::string::npos) << row;
    const char name = row[text + 5];
    const int i = std::stoi(row.substr(text + 6));
    EXPECT_EQ(i, next[name]++) << row;
    landed[name].insert(std::stoi(row.substr(3)));
  }
  for (const char name : {'a', 'b'}) {
    EXPECT_EQ(next[name], kEach);
    const std::optional<std::string> told =
        folder.Read(std::string(1, name) + ".gift.out");
    ASSERT_TRUE(told);
    EXPECT_EQ(CodesTold(*told), landed[name]) << *told;
  }
}

// An import of both kinds while another program holds the lock on
// mcquest.dat: the true/false questions are added, then the import waits;
// a hang-up or terminate ends it with the line that tells what was added,
// and the multiple-choice bank is as it was.
class ImportSignalE2eTest : public ::testing::TestWithParam<int> {};

TEST_P(ImportSignalE2eTest, SaysWhatWasAddedWhenEndedWaitingForALock) {
  WorkFolder folder;
  for (const char* name :
       {"mcquest.dat", "mcchoice.001", "mcchoice.002", "mcchoice.003"}) {
    folder.Write(name, "");
  }
  folder.Write("both.gift", "A {T}\n\nB {F}\n\nQ {~1 =2 ~3}\n");
  // The bank's lock: an exclusive open-file-description lock.
  const int other =
      ::open(folder.PathOf("mcquest.dat").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &whole), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(99);
    const int out = ::open("out", O_WRONLY | O_CREAT, 0600);
    if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) ::_exit(97);
    ::execl(TALNO_BINARY, TALNO_BINARY, "import", "both.gift",
            static_cast<char*>(nullptr));
    ::_exit(98);
  }
  // The true/false commit is done when its lines are there.
  for (int i = 0; i < 500 && folder.Read("tfquest.dat") != "T A\r\nF B\r\n";
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(folder.Read("tfquest.dat"), "T A\r\nF B\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(other);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
  EXPECT_EQ(folder.Read("out"),
            "Added 2 true/false questions (codes 1-2) and 0 multiple-choice "
            "questions.\n");
  EXPECT_EQ(folder.Read("mcquest.dat"), "");
  EXPECT_EQ(folder.Read("mcchoice.001"), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, ImportSignalE2eTest,
                         ::testing::Values(SIGHUP, SIGTERM));

}  // namespace
}  // namespace talno::e2e
