// A print command that misbehaves: one that never reads (the probe gives up
// after 2 seconds and the printer dialog comes, key after key), one still
// running when the program ends, a printout cut short by the end, and the
// kernel paths the device must do without: a pipe that will not shrink to a
// page, no pidfd_open, a waitpid that fails. Those are forced in a child
// process by a seccomp filter that makes the call fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "papers/generators.h"
#include "platform/end_request.h"
#include "platform/printer/command_printer.h"
#include "platform/signals.h"
#include "support/generator_test.h"
#include "support/temp_folder.h"

namespace talno::testing {
namespace {

// Makes the calls named fail from now on in this process and its children:
// pidfd_open with ENOSYS, fcntl(F_SETPIPE_SZ) with EPERM, and with
// `fail_waits` wait4 with ECHILD.
bool FailCalls(bool fail_waits) {
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_wait4, 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               fail_waits ? SECCOMP_RET_ERRNO | ECHILD : SECCOMP_RET_ALLOW),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fcntl, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETPIPE_SZ, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(filter.size()),
                           filter.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

class CommandFaultsTest : public ::testing::Test {
 protected:
  void TearDown() override { end_request_signal = 0; }
  TempFolder folder_;
};

// The program ends (a terminate) while the command, having read its job,
// goes on running: it gets its short while, and is then left and reported.
TEST_F(CommandFaultsTest, ACommandStillRunningAfterTheGraceIsReported) {
  CommandPrinterDevice device("cat > /dev/null; sleep 30", "LPT1");
  ASSERT_EQ(device.Send("T One\r\n"), 0);
  end_request_signal = SIGTERM;
  device.EndJob();
  EXPECT_EQ(device.Report(),
            "talno: print command \"cat > /dev/null; sleep 30\" was still "
            "running when TALNO ended; 1 printout kept in " +
                folder_.path() + "/LPT1");
  EXPECT_EQ(folder_.Read("LPT1"), "T One\r\n");
}

// A terminate while a write to the command is under way: the command ends
// well, but it did not get all of the printout, which is kept.
TEST_F(CommandFaultsTest, APrintoutCutShortByTheEndIsKept) {
  CommandPrinterDevice device("cat > /dev/null", "LPT1");
  ASSERT_EQ(device.Send("T One\r\n"), 0);
  end_request_signal = SIGTERM;
  EXPECT_THROW(device.Send("F Two\r\n"), ProgramEnd);
  device.EndJob();
  EXPECT_EQ(device.Report(),
            "talno: print command \"cat > /dev/null\" did not get the whole "
            "printout before TALNO ended; 1 printout kept in " +
                folder_.path() + "/LPT1");
  EXPECT_EQ(folder_.Read("LPT1"), "T One\r\nF Two\r\n");
}

TEST_F(CommandFaultsTest, AProbeACommandNeverReadsIsRefusedAndTheCommandEnded) {
  CommandPrinterDevice device("sleep 30", "LPT1");
  EXPECT_EQ(device.SendTested("  \r\n"), EPIPE);
  EXPECT_EQ(device.Report(),
            "talno: print command \"sleep 30\" did not read the printout for "
            "2 seconds; nothing printed was lost");
  // Tried again, it is a new run that fails the same way.
  EXPECT_EQ(device.SendTested("  \r\n"), EPIPE);
  EXPECT_NE(device.Report().find("(2 failures)"), std::string::npos);
}

// Without pidfd_open and with a pipe that keeps its default size, a command
// that stops reading is still told (its unread bytes are counted), and a
// terminate still ends the wait for a command that goes on running.
TEST_F(CommandFaultsTest,
       WithoutPidfdOrAPagePipeStoppedReadersAreToldAndWaitsEnd) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        if (!FailCalls(false)) ::_exit(10);
        CommandPrinterDevice device("read -r line; sleep 30", "LPT1");
        if (device.SendTested("one\r\n") != 0) ::_exit(11);
        if (device.SendTested("two\r\n") != EPIPE) ::_exit(12);
        CommandPrinterDevice hung("cat > /dev/null; sleep 3", "LPT1");
        if (hung.Send("one\r\n") != 0) ::_exit(13);
        std::thread terminate([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          (void)::kill(::getpid(), SIGTERM);  // to itself: cannot fail
        });
        int status = 14;  // the wait did not end on the terminate
        try {
          hung.EndJob();
        } catch (const ProgramEnd& end) {
          status = end.exit_code == 128 + SIGTERM ? 0 : 15;
        }
        terminate.join();
        ::_exit(status);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CommandFaultsTest, AFailedWaitKeepsTheJobAndIsReported) {
  EXPECT_EXIT(
      {
        if (!FailCalls(true)) ::_exit(10);
        CommandPrinterDevice device("cat > /dev/null", "LPT1");
        if (device.Send("T One\r\n") != 0) ::_exit(11);
        device.EndJob();
        const bool reported =
            device.Report().find(
                "could not be waited for (No child "
                "processes); 1 printout kept") != std::string::npos;
        ::_exit(reported ? 0 : 12);
      },
      ::testing::ExitedWithCode(0), "");
}

// The screen's side: a fast test on a command that never reads shows the
// printer dialog after the probe's wait, answers its key, and probes again.
class NeverReadingCommandTest : public GeneratorTest {
 protected:
  NeverReadingCommandTest()
      : GeneratorTest("T One.\r\n", {}), command_("sleep 30", "LPT1") {
    WriteTrueFalseBank();
    UsePrinter(command_);
  }
  CommandPrinterDevice command_;
};

TEST_F(NeverReadingCommandTest, ShowsThePrinterDialogAndProbesAgainAfterAKey) {
  Type("1\r1\rk");  // the count, the code, a key for the first dialog
  const RunResult result = RunScreen(FastPrintTrueFalseTest);
  EXPECT_EQ(result.outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(6,
                    " Did you turn on your printer? I do not think that your "
                    "printer is on line."))
      << DumpGrid(screen());
  EXPECT_NE(command_.Report().find("did not read the printout for 2 seconds "
                                   "(2 failures)"),
            std::string::npos)
      << command_.Report();
}

}  // namespace
}  // namespace talno::testing
