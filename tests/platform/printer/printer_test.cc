// The printer stream: checked and tested writes, immediate delivery, and the
// real device on a file path.
#include "platform/printer/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "support/screen_test.h"

namespace talno::testing {
namespace {

// The file tests open relative paths and read the results through folder_, so they rely on the
// working directory being that folder.
class PrinterTest : public ScreenTest {};

TEST_F(PrinterTest, EveryWriteGoesToTheDeviceAtOnce) {
  Run([this](Machine& m) {
    m.printer.Write("Q");
    // Looked at inside the run, between two writes: text held back until a line ending or the
    // program's end would fail here.
    EXPECT_EQ(printer_.bytes, "Q");
    m.printer.WriteLn(" text");
    m.printer.WriteLn();
    m.printer.WriteLnTested("tested");
  });
  EXPECT_EQ(printer_.bytes, "Q text\r\n\r\ntested\r\n");
  // One send for each call: "Q", " text\r\n", "\r\n" and "tested\r\n". A line and its ending go
  // out together.
  EXPECT_EQ(printer_.sends, 4);
}

TEST_F(PrinterTest, ACheckedWriteRefusedEndsTheProgramWith160) {
  // Refuses one send only. The checked write turns that refusal into a runtime error that ends the
  // run.
  printer_.refuse_next = 1;
  const RunResult result = Run([](Machine& m) { m.printer.WriteLn("line"); });
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, kDeviceWriteFault);
  EXPECT_EQ(printer_.bytes, "");
}

TEST_F(PrinterTest, ATestedWriteRefusedSetsTheStatusAndSendsNothingMore) {
  printer_.offline = true;
  int status = 0;
  const RunResult result = Run([&](Machine& m) {
    m.printer.WriteLnTested("1, first");
    // With the first refusal still pending in the I/O status, this call returns without reaching
    // the device, so the count of sends stays at 1.
    m.printer.WriteLnTested("1, first");
    EXPECT_EQ(printer_.sends, 1);  // the second waited for the status read
    // Reading returns the status and also clears it; without this step the third write would be
    // skipped like the second.
    status = m.io.Read();
    printer_.offline = false;
    m.printer.WriteLnTested("1, first");
  });
  EXPECT_EQ(result.outcome, Outcome::kReturned);
  EXPECT_EQ(status, kDeviceWriteFault);
  EXPECT_EQ(printer_.bytes, "1, first\r\n");  // the whole line, in one send
  // The refused first write and the delivered third one; the skipped second is not among them.
  EXPECT_EQ(printer_.sends, 2);
}

TEST_F(PrinterTest, TheFileDeviceAppendsToWhatThePathHolds) {
  folder_.Write("LPT1", "old\r\n");
  // Starts at a value that is not success, so the 0 expected below shows that Open has set it.
  int error = -1;
  std::unique_ptr<FilePrinterDevice> device =
      FilePrinterDevice::Open("LPT1", error);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(error, 0);
  IoStatus io;
  Printer printer(device.get(), io);
  printer.Write("new");
  EXPECT_EQ(folder_.Read("LPT1"), "old\r\nnew");  // nothing held back
  printer.WriteLn(" line");
  EXPECT_EQ(folder_.Read("LPT1"), "old\r\nnew line\r\n");
  EXPECT_FALSE(io.Pending());
}

TEST_F(PrinterTest, TheFileDeviceCreatesAMissingFile) {
  int error = -1;
  std::unique_ptr<FilePrinterDevice> device =
      FilePrinterDevice::Open("printout", error);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Send("x\r\n"), 0);
  EXPECT_EQ(folder_.Read("printout"), "x\r\n");
}

TEST_F(PrinterTest, DevFullIsAPrinterThatRefusesEveryWrite) {
  int error = -1;
  std::unique_ptr<FilePrinterDevice> device =
      FilePrinterDevice::Open("/dev/full", error);
  ASSERT_NE(device, nullptr);
  // Linux's /dev/full opens normally and fails each write with ENOSPC. The device returns that
  // errno as it is; the Printer above it turns it into kDeviceWriteFault.
  EXPECT_EQ(device->Send("x"), ENOSPC);
  IoStatus io;
  Printer printer(device.get(), io);
  printer.WriteLnTested("line");
  EXPECT_EQ(io.Read(), kDeviceWriteFault);
  // The status was read on the line before, so nothing is pending and the exception comes from
  // this write's own refusal.
  EXPECT_THROW(printer.Write("line"), RuntimeError);
}

TEST_F(PrinterTest, APipeWithoutItsReaderRefusesTheWrite) {
  ASSERT_EQ(::mkfifo("printer.fifo", 0600), 0);
  // The reading end is opened first and without blocking, since a FIFO opened for reading would
  // otherwise wait for a writer, and one opened for writing would wait for a reader or fail.
  const int reader = ::open("printer.fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  int error = -1;
  std::unique_ptr<FilePrinterDevice> device =
      FilePrinterDevice::Open("printer.fifo", error);
  ASSERT_NE(device, nullptr);
  IoStatus io;
  Printer printer(device.get(), io);
  printer.WriteLnTested("sent");
  char got[16] = {};
  // Four letters and CR LF make 6 bytes. The buffer was zeroed, so what was read is also a
  // terminated string.
  EXPECT_EQ(::read(reader, got, sizeof got), 6);
  EXPECT_STREQ(got, "sent\r\n");
  ASSERT_EQ(::close(reader), 0);
  // With the last reader closed the write fails with EPIPE. The default action of SIGPIPE would
  // kill the process here, so reaching the next line shows that the signal is kept from doing so.
  printer.WriteLnTested("lost");  // the program goes on
  EXPECT_EQ(io.Read(), kDeviceWriteFault);
}

TEST_F(PrinterTest, AnUnopenablePathEndsTheProgramAtTheFirstConsoleWrite) {
  struct Case {
    const char* path;
    int code;
  };
  // The first path fails because its folder is missing; the second is a directory, which cannot be
  // opened for writing.
  for (const Case& c : {Case{"no/such/folder/LPT1", kFileNotFound},
                        Case{".", kFileAccessDenied}}) {
    SCOPED_TRACE(c.path);
    int error = 0;
    EXPECT_EQ(FilePrinterDevice::Open(c.path, error), nullptr);
    UseUnopenablePrinter(error);
    // Peek leaves the status in place, and the run below depends on that: the pending code is what
    // ends it.
    EXPECT_EQ(machine().io.Peek(), c.code);  // pending, nothing reported yet
    const RunResult result = Run([](Machine& m) {
      m.console.ClrScr();
      m.console.Write("title");
    });
    EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
    EXPECT_EQ(result.exit_code, c.code);
    // Row 1 is still empty, so the pending error was raised before "title" reached the screen.
    EXPECT_TRUE(RowIs(1, ""));
  }
}

}  // namespace
}  // namespace talno::testing
