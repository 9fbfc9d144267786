// Where printouts end, and what the printer is told of each: a scope ends
// its printout, an answer list is a paper of its own, an exception leaves
// the end to the program's end; and the titles the generators and listings
// give their printouts.
#include "platform/printer/print_job.h"

#include <string>
#include <vector>

#include "papers/generators.h"
#include "papers/question_listing.h"
#include "support/generator_test.h"

namespace talno::testing {
namespace {

using Jobs = std::vector<std::string>;

// Runs on the banks GeneratorTest is given: two true/false questions and one multiple choice
// question. The expectations read printer_.jobs, where a description leaves an entry "kind: title"
// and an end leaves "end", so a single list shows both what the device was told and in which
// order.
class PrintJobTest : public GeneratorTest {
 protected:
  // Both banks are written before any screen starts. The question numbers typed in the title
  // cases, 1 and 2 for true/false and 1 for multiple choice, have to exist in them.
  PrintJobTest()
      : GeneratorTest("T Round!\r\nF Flat!\r\n",
                      {{3, 'b', "Which?", {"One", "Two", "Three"}}}) {
    WriteTrueFalseBank();
    WriteMultipleChoiceBank();
  }
  Printer& printer() { return machine().printer; }
};

TEST_F(PrintJobTest, TheScopeEndsThePrintoutItDescribes) {
  {
    PrintJob job(printer(), {"TALNO test", "test"});
    printer().WriteLn("line");
    job.SetTitle("TALNO test, 1 question");
    // Checked while the job is still in scope: the new title adds a second description and no
    // "end", so retitling goes on with the same printout.
    EXPECT_EQ(printer_.jobs,
              (Jobs{"test: TALNO test", "test: TALNO test, 1 question"}));
  }
  EXPECT_EQ(printer_.jobs,
            (Jobs{"test: TALNO test", "test: TALNO test, 1 question", "end"}));
  // Titles travel beside the printout, not in it: the bytes hold the written line alone.
  EXPECT_EQ(printer_.bytes, "line\r\n");
}

TEST_F(PrintJobTest, APaperOfItsOwnEndsThePrintoutInHandFirst) {
  {
    const PrintJob test(printer(), {"TALNO test", "test"});
    // This start mode ends the printout in hand before it describes its own, which is why "end"
    // stands ahead of the answer list in the expected jobs.
    const PrintJob answers(printer(), {"TALNO answer list", "answers"},
                           PrintJob::Start::kOnAPaperOfItsOwn);
  }
  // The two ends at the close come from the destructors, in reverse order of construction: first
  // the answer list's, then the test's, whose printout was already ended when the answer list
  // began.
  EXPECT_EQ(printer_.jobs, (Jobs{"test: TALNO test", "end",
                                 "answers: TALNO answer list", "end", "end"}));
}

TEST_F(PrintJobTest, AnUnwindingExceptionLeavesTheEndToTheProgramsEnd) {
  try {
    // The job's destructor runs while ProgramEnd unwinds the block, and it must send no end there;
    // the jobs read after the catch hold the description alone.
    const PrintJob job(printer(), {"TALNO test", "test"});
    throw ProgramEnd{0};
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(printer_.jobs, Jobs{"test: TALNO test"});
  // EndPrintoutAtExit supplies the end that the unwinding left out and hands back the status it
  // was given, here 7.
  EXPECT_EQ(EndPrintoutAtExit(printer(), 7), 7);
  EXPECT_EQ(printer_.jobs, (Jobs{"test: TALNO test", "end"}));
}

// A print command that a hang-up cuts short while the program waits for it.
class HungUpOnEndDevice : public TestPrinterDevice {
 public:
  // The base call records "end" before the size is looked at, so the first call finds one entry
  // and throws, and the second finds two and returns normally.
  void EndJob() override {
    TestPrinterDevice::EndJob();
    if (jobs.size() == 1) throw ProgramEnd{129};
  }
};

TEST(EndPrintoutAtExitTest, AHangUpWhileEndingEndsOnceMoreWithItsStatus) {
  HungUpOnEndDevice device;
  IoStatus io;
  Printer printer(&device, io);
  // The 129 carried by the exception (128 plus SIGHUP, which is 1) replaces the 0 passed in, and
  // the exception does not get out of EndPrintoutAtExit.
  EXPECT_EQ(EndPrintoutAtExit(printer, 0), 129);
  EXPECT_EQ(device.jobs, (Jobs{"end", "end"}));
}

struct TitleCase {
  // Becomes the last part of the test's name, so it has to be unique in the suite and hold only
  // characters GoogleTest accepts there.
  const char* name;
  void (*screen)(Machine&);
  const char* keys;
  Jobs jobs;
};

class PrintoutTitleTest : public PrintJobTest,
                          public ::testing::WithParamInterface<TitleCase> {};

TEST_P(PrintoutTitleTest, EachPrintoutIsDescribedAndEnded) {
  const TitleCase& c = GetParam();
  // The keys are queued before the screen starts and must bring it to its return, or the outcome
  // check fails and shows the grid.
  Type(c.keys);
  const RunResult result = RunScreen(c.screen);
  EXPECT_EQ(result.outcome, Outcome::kReturned) << DumpGrid(screen());
  EXPECT_EQ(printer_.jobs, c.jobs);
}

// A fast test ending in "p" goes on to an answer list and so closes with two ends, while one
// ending in "x" has a single end. The interactive test is described anew as it grows, from 1
// question to 2. The listings take no keys and have no count in their titles.
INSTANTIATE_TEST_SUITE_P(
    Screens, PrintoutTitleTest,
    ::testing::Values(
        TitleCase{"FastTestThenItsAnswerList",
                  FastPrintTrueFalseTest,
                  "2\r1 2\rp",
                  {"test: TALNO test", "test: TALNO test, 2 questions", "end",
                   "answers: TALNO answer list", "end", "end"}},
        TitleCase{"FastTestOfOne",
                  FastPrintMultipleChoiceTest,
                  "1\r1\rx",
                  {"test: TALNO test", "test: TALNO test, 1 question", "end"}},
        TitleCase{"InteractiveTestCountedAsItGrows",
                  BuildTrueFalseTest,
                  "1\r1\r 2\r2\rqx",
                  {"test: TALNO test", "test: TALNO test, 1 question",
                   "test: TALNO test, 2 questions", "end"}},
        TitleCase{"TrueFalseListing",
                  ListTrueFalseQuestions,
                  "",
                  {"listing-tf: TALNO listing, true/false", "end"}},
        TitleCase{"MultipleChoiceListing",
                  ListMultipleChoiceQuestions,
                  "",
                  {"listing-mc: TALNO listing, multiple choice", "end"}}),
    [](const ::testing::TestParamInfo<TitleCase>& param_info) {
      return param_info.param.name;
    });

}  // namespace
}  // namespace talno::testing
