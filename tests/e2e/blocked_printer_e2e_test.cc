// A printer that stops taking bytes (a pipe nobody reads) must not keep a
// hang-up or terminate from ending the program cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

TEST(BlockedPrinterE2eTest, TerminateEndsAWriteThatWaitsOnThePrinter) {
  WorkFolder pipes;
  const std::string fifo = pipes.PathOf("printer.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for reading and never read: the pipe fills and writes block.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  SessionOptions options;
  options.printer = fifo;
  PtySession listing(options);
  // Far more than a pipe holds: 3000 lines of 120 characters.
  std::string bank;
  for (int k = 0; k < 3000; ++k) bank += "T " + std::string(120, 'x') + "\r\n";
  listing.folder().Write("tfquest.dat", bank);
  listing.Start();
  ASSERT_TRUE(listing.WaitForRow(22, "Press any key")) << listing.Dump();
  listing.Send(kEnter);
  ASSERT_TRUE(listing.WaitForRow(3, "M A I N  M E N U")) << listing.Dump();
  listing.Send("2");
  ASSERT_TRUE(listing.WaitForText("TRUE & FALSE")) << listing.Dump();
  listing.Send("4");
  // The listing runs until the pipe is full, then waits on the printer.
  ASSERT_TRUE(listing.WaitUntil([&] { return listing.Idle(); }))
      << listing.Dump();
  ASSERT_TRUE(listing.Running());

  listing.Signal(SIGTERM);
  EXPECT_EQ(listing.WaitForExit(), 128 + SIGTERM) << listing.Dump();
  EXPECT_EQ(::close(reader), 0);
}

}  // namespace
}  // namespace talno::e2e
