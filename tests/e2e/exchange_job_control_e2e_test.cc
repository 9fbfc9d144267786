// talno export and talno import as jobs of an interactive shell on a real
// terminal: Ctrl-Z stops them where they are (an export blocked on a full
// pipe, an import waiting for another program's lock), `fg` lets them go on,
// and they finish as if nothing had happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

using std::chrono::milliseconds;

// The state letter of process `pid` (R, S, T, ...), or 0 when it is gone.
char StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const size_t name_end = line.rfind(')');
  return name_end + 2 < line.size() ? line[name_end + 2] : '\0';
}

// Waits until `check` holds, looking every 20 ms for at most 5 s, while the
// shell's output is read.
bool Eventually(PtySession& shell, const std::function<bool()>& check) {
  for (int i = 0; i < 250; ++i) {
    if (check()) return true;
    shell.Drain();
    std::this_thread::sleep_for(milliseconds(20));
  }
  return check();
}

// The pid a job wrote to `name` in the shell's folder, once it is there.
std::optional<pid_t> PidIn(PtySession& shell, const std::string& name) {
  std::optional<pid_t> pid;
  Eventually(shell, [&] {
    const std::optional<std::string> text = shell.folder().Read(name);
    if (text && text->ends_with('\n')) pid = std::stoi(*text);
    return pid.has_value();
  });
  return pid;
}

SessionOptions Shell() {
  SessionOptions options;
  options.binary = "/bin/bash";
  options.arguments = {"--norc", "--noprofile", "-i"};
  options.extra_env["PS1"] = "$ ";
  return options;
}

// Stops the job in the foreground with Ctrl-Z, checks that `pid` is
// stopped, and lets the job go on with `fg`.
void StopAndContinue(PtySession& shell, pid_t pid) {
  shell.Send("\x1a");
  EXPECT_TRUE(Eventually(shell, [&] { return StateOf(pid) == 'T'; }))
      << "state " << StateOf(pid) << "\n"
      << shell.Dump();
  EXPECT_TRUE(shell.WaitForText("Stopped")) << shell.Dump();
  shell.Send("fg\r");
  EXPECT_TRUE(Eventually(shell, [&] { return StateOf(pid) != 'T'; }))
      << shell.Dump();
}

TEST(ExchangeJobControlE2eTest, ExportStopsOnCtrlZAndGoesOnAfterFg) {
  PtySession shell(Shell());
  WorkFolder& folder = shell.folder();
  // More than a pipe holds, so that the export waits for its reader.
  std::string bank;
  for (int i = 1; i <= 3000; ++i) {
    bank += "T Question number " + std::to_string(i) + " of the long bank.\r\n";
  }
  folder.Write("tfquest.dat", bank);
  shell.Start();
  ASSERT_TRUE(shell.WaitForText("$ ")) << shell.Dump();
  // The reader takes nothing until the test says so.
  shell.Send(std::string("sh -c 'echo $$ > pid; exec ") + TALNO_BINARY +
             " export' | { while [ ! -e go ]; do sleep 0.02; done; "
             "cat > out.gift; }\r");
  const std::optional<pid_t> pid = PidIn(shell, "pid");
  ASSERT_TRUE(pid.has_value()) << shell.Dump();
  ASSERT_TRUE(Eventually(shell, [&] { return StateOf(*pid) == 'S'; }));
  ASSERT_NO_FATAL_FAILURE(StopAndContinue(shell, *pid));
  folder.Write("go", "");
  EXPECT_TRUE(Eventually(shell, [&] { return StateOf(*pid) == 0; }));
  shell.Send("echo done\r");
  ASSERT_TRUE(shell.WaitForText("done")) << shell.Dump();
  const std::optional<std::string> out = folder.Read("out.gift");
  ASSERT_TRUE(out.has_value());
  EXPECT_NE(out->find("Question number 1 of the long bank. {T}"),
            std::string::npos);
  EXPECT_TRUE(out->ends_with("Question number 3000 of the long bank. {T}\n"))
      << out->substr(out->size() > 80 ? out->size() - 80 : 0);
  shell.Send("exit\r");
  EXPECT_TRUE(shell.WaitForExit().has_value());
}

TEST(ExchangeJobControlE2eTest, ImportWaitingForALockStopsAndGoesOn) {
  PtySession shell(Shell());
  WorkFolder& folder = shell.folder();
  folder.Write("tfquest.dat", "T Old.\r\n");
  folder.Write("new.gift", "Water is wet.{TRUE}\n");
  // Another program holds the bank.
  const int other =
      ::open(folder.PathOf("tfquest.dat").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &whole), 0);
  shell.Start();
  ASSERT_TRUE(shell.WaitForText("$ ")) << shell.Dump();
  shell.Send(std::string("sh -c 'echo $$ > pid; exec ") + TALNO_BINARY +
             " import new.gift'\r");
  const std::optional<pid_t> pid = PidIn(shell, "pid");
  ASSERT_TRUE(pid.has_value()) << shell.Dump();
  ASSERT_TRUE(Eventually(shell, [&] { return StateOf(*pid) == 'S'; }));
  ASSERT_NO_FATAL_FAILURE(StopAndContinue(shell, *pid));
  EXPECT_FALSE(shell.WaitForText("Added", milliseconds(200)));
  ::close(other);
  EXPECT_TRUE(shell.WaitForText("Added 1 true/false question")) << shell.Dump();
  EXPECT_EQ(folder.Read("tfquest.dat"), "T Old.\r\nT Water is wet.\r\n");
  shell.Send("exit\r");
  EXPECT_TRUE(shell.WaitForExit().has_value());
}

}  // namespace
}  // namespace talno::e2e
