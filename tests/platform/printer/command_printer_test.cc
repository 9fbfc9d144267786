// Printouts to a print command: one job for each printout, in the locale's
// character set, and nothing lost when the command fails. The command is a
// small script that records each run (its arguments and what it read) in a
// numbered folder.
#include "platform/printer/command_printer.h"

#include <sys/stat.h>

#include <clocale>
#include <string>
#include <vector>

#include "header/header_maker.h"
#include "papers/generators.h"
#include "papers/question_listing.h"
#include "support/generator_test.h"

namespace talno::testing {
namespace {

constexpr char kFakePrintScript[] =
    "n=1\n"
    "while ! mkdir \"runs/$n\" 2>/dev/null; do n=$((n + 1)); done\n"
    "printf '%s\\n' \"$@\" > \"runs/$n/args\"\n"
    "cat > \"runs/$n/stdin\"\n"
    "[ ! -e fail ] || exit 1\n";
constexpr char kFakePrintCommand[] = "sh fake-print.sh one 'two words'";

// é is 0x82 in code page 437.
constexpr char kTrueFalseBank[] =
    "T The earth is round!\r\n"
    "F Caf\x82 au lait\r\n";

const std::vector<StoredQuestion> kMultipleChoiceBank = {
    {3, 'b', "Which?", {"One", "Two", "Three"}},
};

// The answer list's heading, in UTF-8 as the command gets it.
constexpr char kAnswerListHeading[] =
    "  \r\n  \r\n  \r\n    THE ANSWER(S) FOR THIS TEST: \r\n  \r\n  \r\n";

// The listings of the two banks; `e_acute` is é as the listing is held
// (0x82 in code page 437, or in UTF-8).
std::string TrueFalseListing(const std::string& e_acute) {
  return "   TALNO -- Questions listing \r\n"
         "--------------------------------\r\n  \r\n"
         "1, The earth is round!   Ans:T\r\n  \r\n"
         "2, Caf" +
         e_acute + " au lait   Ans:F\r\n  \r\n";
}
constexpr char kMultipleChoiceListing[] =
    "                    TALNO -- Questions listing \r\n"
    "                 --------------------------------\r\n  \r\n"
    "1, Which?  Choices:3   Ans:b\r\n  \r\n";

// Sets the locale while alive: the command gets text in its character set.
class LocaleScope {
 public:
  explicit LocaleScope(const char* locale)
      : saved_(std::setlocale(LC_ALL, nullptr)) {
    EXPECT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
  }
  ~LocaleScope() { EXPECT_NE(std::setlocale(LC_ALL, saved_.c_str()), nullptr); }

 private:
  std::string saved_;
};

struct CommandRun {
  std::string args;
  std::string input;
};

class PrintJobsTest : public GeneratorTest {
 protected:
  explicit PrintJobsTest(const char* command = kFakePrintCommand)
      : GeneratorTest(kTrueFalseBank, kMultipleChoiceBank),
        locale_("C.UTF-8"),
        command_printer_(command, "LPT1") {
    folder_.Write("fake-print.sh", kFakePrintScript);
    EXPECT_EQ(::mkdir("runs", 0755), 0);
    WriteTrueFalseBank();
    WriteMultipleChoiceBank();
    UsePrinter(command_printer_);
  }

  // Every run of the command so far, in order.
  std::vector<CommandRun> Runs() const {
    std::vector<CommandRun> runs;
    for (int n = 1; folder_.Exists("runs/" + std::to_string(n) + "/stdin");
         ++n) {
      const std::string run = "runs/" + std::to_string(n) + "/";
      runs.push_back({folder_.Read(run + "args"), folder_.Read(run + "stdin")});
    }
    return runs;
  }
  std::vector<std::string> Jobs() const {
    std::vector<std::string> jobs;
    for (const CommandRun& run : Runs()) jobs.push_back(run.input);
    return jobs;
  }

  LocaleScope locale_;
  CommandPrinterDevice command_printer_;
};

struct JobCase {
  const char* name;
  void (*screen)(Machine&);
  const char* keys;
  std::vector<std::string> jobs;
};

class PrintJobBoundaryTest : public PrintJobsTest,
                             public ::testing::WithParamInterface<JobCase> {};

TEST_P(PrintJobBoundaryTest, EachPrintoutIsOneRunOfTheCommand) {
  const JobCase& c = GetParam();
  Type(c.keys);
  const RunResult result = RunScreen(c.screen);
  EXPECT_EQ(result.outcome, Outcome::kReturned) << DumpGrid(screen());
  EXPECT_EQ(Jobs(), c.jobs);
  for (const CommandRun& run : Runs()) EXPECT_EQ(run.args, "one\ntwo words\n");
  EXPECT_EQ(command_printer_.Report(), "");
  EXPECT_FALSE(folder_.Exists("LPT1"));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PrintJobBoundaryTest,
    ::testing::Values(
        JobCase{"FastTrueFalseThenItsAnswerList",
                FastPrintTrueFalseTest,
                "2\r1 2\rp",
                {" \r\n1, The earth is round!\r\n \r\n2, Café au lait\r\n",
                 std::string(kAnswerListHeading) + "1,  T\r\n2,  F\r\n"}},
        JobCase{"FastMultipleChoiceWithoutAnswerList",
                FastPrintMultipleChoiceTest,
                "1\r1\rx",
                {" \r\n1, Which?\r\na,One\r\nb,Two\r\nc,Three\r\n"}},
        JobCase{"InteractiveTrueFalseThenItsAnswerList",
                BuildTrueFalseTest,
                "2\r7\rq"
                "p",
                {"  \r\n7, Café au lait\r\n",
                 std::string(kAnswerListHeading) + "   F\r\n"}},
        JobCase{"InteractiveMultipleChoiceOverTwoQuestions",
                BuildMultipleChoiceTest,
                "1\r1\r 1\r2\rqx",
                {"  \r\n1, Which?\r\na,One\r\nb,Two\r\nc,Three\r\n"
                 "  \r\n2, Which?\r\na,One\r\nb,Two\r\nc,Three\r\n"}},
        JobCase{"TrueFalseListing",
                ListTrueFalseQuestions,
                "",
                {TrueFalseListing("é")}},
        JobCase{"MultipleChoiceListing",
                ListMultipleChoiceQuestions,
                "",
                {kMultipleChoiceListing}}),
    [](const ::testing::TestParamInfo<JobCase>& param_info) {
      return param_info.param.name;
    });

TEST_F(PrintJobsTest, AHeadingGoesWithTheTestPrintedAfterIt) {
  // A listing, then a heading of two lines (é typed as 0x82), then a test.
  Type("2Name: \x82l\x8ave\rClass 3\r");
  Type("1\r2\rn");
  const RunResult result = Run([](Machine& m) {
    ListTrueFalseQuestions(m);
    HeaderMaker(m);
    FastPrintTrueFalseTest(m);
  });
  EXPECT_EQ(result.outcome, Outcome::kReturned) << DumpGrid(screen());
  const std::vector<std::string> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].substr(0, 8), "   TALNO");
  EXPECT_EQ(jobs[1], "Name: élève\r\nClass 3\r\n \r\n1, Café au lait\r\n");
}

TEST_F(PrintJobsTest, AHeadingAloneIsAJobWhenTheProgramEnds) {
  Type("1Heading\r");
  Run([](Machine& m) { HeaderMaker(m); });
  machine().printer.EndJob();  // as the program does at its end
  EXPECT_EQ(Jobs(), std::vector<std::string>{"Heading\r\n"});
  machine().printer.EndJob();  // nothing open: no empty job
  EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(PrintJobsTest, AFailedJobIsKeptInLpt1AndReported) {
  folder_.Write("fail", "");
  const RunResult result = RunScreen(ListTrueFalseQuestions);
  EXPECT_EQ(result.outcome, Outcome::kReturned);
  ASSERT_EQ(Runs().size(), 1u);  // the command read it, then failed
  // Kept as printed: code page 437, é as 0x82.
  EXPECT_EQ(folder_.Read("LPT1"), TrueFalseListing("\x82"));
  EXPECT_EQ(command_printer_.Report(),
            "talno: print command \"sh fake-print.sh one 'two words'\" exited "
            "with status 1; 1 printout kept in " +
                folder_.path() + "/LPT1");

  // The next job that fails is added after it; the report counts both.
  RunScreen(ListMultipleChoiceQuestions);
  EXPECT_EQ(folder_.Read("LPT1"),
            TrueFalseListing("\x82") + kMultipleChoiceListing);
  EXPECT_EQ(command_printer_.Report(),
            "talno: print command \"sh fake-print.sh one 'two words'\" exited "
            "with status 1 (2 failures); 2 printouts kept in " +
                folder_.path() + "/LPT1");
}

// The same fixture with another command.
template <const char* kCommand>
class OtherCommandTest : public PrintJobsTest {
 protected:
  OtherCommandTest() : PrintJobsTest(kCommand) {}
};

constexpr char kUnstartableCommand[] = "no-such-print-command-here";
using UnstartableCommandTest = OtherCommandTest<kUnstartableCommand>;

TEST_F(UnstartableCommandTest, TheFirstProbeShowsThePrinterDialog) {
  Type("1\r1\r");  // the count and the code; no key for the dialog
  const RunResult result = RunScreen(FastPrintTrueFalseTest);
  EXPECT_EQ(result.outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(6,
                    " Did you turn on your printer? I do not think that your "
                    "printer is on line."));
  EXPECT_FALSE(folder_.Exists("LPT1"));  // nothing was printed to keep
  EXPECT_EQ(command_printer_.Report(),
            "talno: print command \"no-such-print-command-here\" exited with "
            "status 127 (sh: 1: no-such-print-command-here: not found); "
            "nothing printed was lost");
}

// Each run reads one line and ends with status 0, leaving the rest unread.
constexpr char kOneLineCommand[] = "read -r line";
using OneLineCommandTest = OtherCommandTest<kOneLineCommand>;

TEST_F(OneLineCommandTest, ACommandThatStopsReadingLosesNothing) {
  // The first run takes the first probe and stops: the second probe is
  // refused and shows the dialog, and the job so far is kept. After the key
  // the probe starts a second run, which stops too; its job is kept at the
  // end of the test.
  Type("2\r1 2\r");
  Type("k");  // the dialog's key
  Type("n");  // no answer list
  const RunResult result = RunScreen(FastPrintTrueFalseTest);
  EXPECT_EQ(result.outcome, Outcome::kReturned) << DumpGrid(screen());
  EXPECT_TRUE(RowIs(6,
                    " Did you turn on your printer? I do not think that your "
                    "printer is on line."));
  EXPECT_EQ(folder_.Read("LPT1"),
            " \r\n1, The earth is round!\r\n \r\n2, Caf\x82 au lait\r\n");
  EXPECT_EQ(command_printer_.Report(),
            "talno: print command \"read -r line\" stopped reading before the "
            "end of a printout (2 failures); 2 printouts kept in " +
                folder_.path() + "/LPT1");
}

}  // namespace
}  // namespace talno::testing
