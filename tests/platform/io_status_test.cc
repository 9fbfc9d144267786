// The single I/O status: a pending failure stops console and printer text,
// checked operations end the program with its number, and reading it clears
// it.
#include "platform/io_status.h"

#include <cerrno>

#include "support/screen_test.h"

namespace talno::testing {
namespace {

// An alias would not do: TEST_F takes the suite's name from the class, and one suite name must
// belong to one fixture class.
class IoStatusTest : public ScreenTest {};

TEST_F(IoStatusTest, APendingFailureMakesAConsoleWriteEndTheProgram) {
  for (bool line_end : {false, true}) {
    SCOPED_TRACE(line_end);
    const RunResult result = Run([&](Machine& m) {
      // Set inside the run, before the write, so the write is the first operation to meet the
      // failure.
      m.io.Fail(kDiskWriteError);
      if (line_end) {
        m.console.WriteLn("never shown");
      } else {
        m.console.Write("never shown");
      }
    });
    EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
    EXPECT_EQ(result.exit_code, kDiskWriteError);
    // The status is looked at before any output: no character appears and the cursor has not
    // moved.
    EXPECT_TRUE(RowIs(1, ""));
    EXPECT_TRUE(CursorAt(1, 1));
  }
}

TEST_F(IoStatusTest, ScreenOperationsAndKeysStillActWhileAFailureIsPending) {
  // Queued before the run so that ReadKey finds a key waiting.
  Type("k");
  uint8_t key = 0;
  const RunResult result = Run([&](Machine& m) {
    // Written before the failure is set, since afterwards this write would end the program; it
    // also gives ClrScr something to remove.
    m.console.Write("old");
    m.io.Fail(kFileNotFound);
    m.console.TextColor(14);
    m.console.TextBackground(4);
    m.console.ClrScr();
    m.console.GotoXY(5, 7);
    key = m.console.ReadKey();
  });
  EXPECT_EQ(result.outcome, Outcome::kReturned);
  EXPECT_EQ(key, 'k');
  EXPECT_TRUE(RowIs(1, ""));
  EXPECT_TRUE(ColoursAre(25, 1, 80, 14, 4));
  EXPECT_TRUE(CursorAt(5, 7));
  // Peek leaves the failure in place, which shows that none of the screen or key calls consumed
  // it.
  EXPECT_EQ(machine().io.Peek(), kFileNotFound);
}

TEST_F(IoStatusTest, APendingFailureKeepsPrinterWritesFromTheDevice) {
  const RunResult result = Run([](Machine& m) {
    m.io.Fail(kInvalidNumericFormat);
    m.printer.WriteLnTested("tested");
    m.printer.Write("checked");
  });
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, kInvalidNumericFormat);
  // Counting sends also rules out a call to the device with empty text.
  EXPECT_EQ(printer_.sends, 0);
}

TEST_F(IoStatusTest, ReadingTheStatusClearsItAndTextFlowsAgain) {
  const RunResult result = Run([](Machine& m) {
    m.io.Fail(kDeviceWriteFault);
    // Read hands over the number and resets the status in one step, so the second Read gives
    // kIoOk.
    EXPECT_EQ(m.io.Read(), kDeviceWriteFault);
    EXPECT_FALSE(m.io.Pending());
    EXPECT_EQ(m.io.Read(), kIoOk);
    m.console.Write("shown");
    m.printer.WriteLnTested("sent");
  });
  EXPECT_EQ(result.outcome, Outcome::kReturned);
  EXPECT_TRUE(RowIs(1, "shown"));
  EXPECT_EQ(printer_.bytes, "sent\r\n");
}

TEST_F(IoStatusTest, TheCheckReadsTheStatusAsItEndsTheProgram) {
  IoStatus io;
  io.Fail(kFileAccessDenied);
  io.Fail(kDiskReadError);  // the first failure is the one reported
  try {
    Check(io);
    // Without this line, a Check that simply returned would let the test pass.
    ADD_FAILURE() << "Check did not throw";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), kFileAccessDenied);
    EXPECT_STREQ(error.what(), "Runtime error 5: file access denied");
  }
  // Throwing has used up the failure, so a later check does not report it again.
  EXPECT_FALSE(io.Pending());
  Check(io);  // nothing pending: no throw
}

TEST(CodeForErrnoTest, HostErrorsMapToTheFailureNumbers) {
  struct Case {
    int error;
    bool writing;
    int code;
  };
  // EIO appears twice because the direction decides: 100 when reading, 101 when writing.
  for (const Case& c :
       {Case{ENOENT, false, 2}, Case{ENOTDIR, false, 3},
        Case{ENAMETOOLONG, true, 3}, Case{EMFILE, false, 4},
        Case{ENFILE, true, 4}, Case{EACCES, false, 5}, Case{EPERM, true, 5},
        Case{EISDIR, true, 5}, Case{EIO, false, 100}, Case{EIO, true, 101},
        Case{ENOSPC, true, 101}, Case{EDQUOT, true, 101},
        Case{EROFS, true, 150}}) {
    EXPECT_EQ(CodeForErrno(c.error, c.writing), c.code)
        << "errno " << c.error << (c.writing ? " writing" : " reading");
  }
}

}  // namespace
}  // namespace talno::testing
