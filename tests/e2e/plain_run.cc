/*
 * Runs a program to its end with no terminal and collects its standard output, standard error and
 * exit status. The parent closes its copies of the write ends after the fork, since a pipe reports
 * its end only once no writer is left. Both pipes are polled together, so the program cannot block
 * on a full one while the other is being read. If a pipe is still open when the time is up, the
 * program is killed before it is waited for.
 */
#include "e2e/plain_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "e2e/child_process.h"

namespace talno::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Reads both pipes into their sinks until both have ended or the time allowed
// is up; returns how many are still open.
int ReadPipes(pollfd (&fds)[2], std::string* const (&sinks)[2]) {
  int open_pipes = 2;
  const auto deadline = Clock::now() + kDefaultTimeout;
  while (open_pipes > 0 && Clock::now() < deadline) {
    // The 100 ms limit brings the loop back to the deadline test even while the program writes
    // nothing.
    if (::poll(fds, 2, 100) <= 0) continue;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[k]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[k].fd);
        // poll skips a negative descriptor and clears its revents, and the caller sees from the -1
        // that this end is already closed.
        fds[k].fd = -1;
        --open_pipes;
      }
    }
  }
  return open_pipes;
}

}  // namespace

PlainRun RunWithoutTerminal(const std::string& working_folder,
                            const std::string& binary,
                            const std::vector<std::string>& arguments) {
  SessionOptions options;
  std::vector<std::string> env = Environment(options);
  std::vector<std::string> args = {binary};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) Fatal("pipe");
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd < 0) Fatal("open /dev/null");
  const pid_t pid = ::fork();
  if (pid < 0) Fatal("fork");
  if (pid == 0) {
    if (::dup2(null_fd, STDIN_FILENO) < 0 ||
        ::dup2(out_pipe[1], STDOUT_FILENO) < 0 ||
        ::dup2(err_pipe[1], STDERR_FILENO) < 0) {
      ::_exit(126);
    }
    ::setsid();  // no controlling terminal either
    ExecIn(working_folder, binary, argv, envp);
  }
  ::close(null_fd);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  PlainRun run;
  // ReadPipes pairs fds[k] with sinks[k], so both arrays must keep the same order.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* const sinks[2] = {&run.out, &run.err};
  const int open_pipes = ReadPipes(fds, sinks);
  // Past the time allowed: end the program (it may have ended just now).
  if (open_pipes > 0) (void)::kill(pid, SIGKILL);
  for (const pollfd& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) < 0) Fatal("waitpid");
  run.exit_status = StatusOf(status);
  return run;
}

}  // namespace talno::e2e
