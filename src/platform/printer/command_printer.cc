#include "platform/printer/command_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <vector>

#include "platform/end_request.h"
#include "platform/signals.h"

namespace talno {
namespace {

// How long a command may take to finish its job when the program is ending
// by hang-up or terminate; after that it is left running on its own.
constexpr int kGraceMilliseconds = 5000;

// The pipe holds one page: a write is then known to be read when the pipe
// has room again, which is how a tested write knows the command took it.
// Where the pipe cannot be made that small, the bytes still in it are
// counted (FIONREAD) instead, looked at every kUnreadLookMilliseconds.
constexpr int kPipeBytes = 4096;
constexpr int kUnreadLookMilliseconds = 20;

// A tested write (a printer probe) that the command has not read within
// this while is a printer that is not on line: the command is ended.
constexpr int kProbeMilliseconds = 2000;
// How long an ended command gets to go after SIGTERM before SIGKILL.
constexpr int kTerminateMilliseconds = 1000;

constexpr char kStoppedReading[] =
    "stopped reading before the end of a printout";
constexpr char kNotReading[] = "did not read the printout for 2 seconds";

// The longest piece of the command's own message put in the report.
constexpr size_t kMessageLength = 160;

// Signals the command gets with their default actions whatever this program
// does with them (the program ignores SIGPIPE, and ignoring is inherited).
constexpr int kDefaultSignals[] = {SIGPIPE, SIGHUP,  SIGTERM, SIGINT,
                                   SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU,
                                   SIGCHLD, SIGWINCH};

std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char folder[4096];
  if (::getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
}

std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The last line of what the command said, made safe for one line.
std::string LastLine(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= 0) return {};
  const off_t size = info.st_size;
  const off_t from = size > 4096 ? size - 4096 : 0;
  std::string text(static_cast<size_t>(size - from), '\0');
  const ssize_t got = ::pread(fd, text.data(), text.size(), from);
  if (got <= 0) return {};
  text.resize(static_cast<size_t>(got));
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  const size_t start = text.find_last_of('\n');
  std::string line = start == std::string::npos ? text : text.substr(start + 1);
  for (char& c : line) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) c = ' ';
  }
  if (line.size() > kMessageLength) line.resize(kMessageLength);
  return line;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) {
    return "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    const int number = WTERMSIG(status);
    const char* name = ::sigabbrev_np(number);
    return "was killed by signal " + std::to_string(number) +
           (name != nullptr ? std::string(" (SIG") + name + ")" : "");
  }
  return "ended with status " + std::to_string(status);
}

}  // namespace

CommandPrinterDevice::CommandPrinterDevice(std::string command,
                                           const std::string& keep_path)
    : command_(std::move(command)), keep_path_(Absolute(keep_path)) {
  WatchChildEnds();
}

CommandPrinterDevice::~CommandPrinterDevice() {
  for (int fd : {input_, messages_}) {
    if (fd >= 0) ::close(fd);
  }
}

int CommandPrinterDevice::Start() {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return errno;
  // F_SETPIPE_SZ answers the size it set (a page at least).
  one_page_pipe_ = ::fcntl(pipe_fds[1], F_SETPIPE_SZ, kPipeBytes) == kPipeBytes;
  const int flags = ::fcntl(pipe_fds[1], F_GETFL);
  if (flags < 0 || ::fcntl(pipe_fds[1], F_SETFL, flags | O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return error;
  }
  messages_ = ::memfd_create("talno-print-command", MFD_CLOEXEC);
  const int error = Spawn(pipe_fds[0]);
  ::close(pipe_fds[0]);
  if (error != 0) {
    pid_ = -1;
    ::close(pipe_fds[1]);
    if (messages_ >= 0) ::close(messages_);
    messages_ = -1;
    return error;
  }
  input_ = pipe_fds[1];
  return 0;
}

// Each step of the set-up answers 0 or an error number; the first error is
// the answer, and nothing is started after it.
int CommandPrinterDevice::Spawn(int input) {
  int error = 0;
  const auto step = [&error](int result) {
    if (error == 0) error = result;
  };
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  const int actions_made = posix_spawn_file_actions_init(&actions);
  const int attributes_made = posix_spawnattr_init(&attributes);
  step(actions_made);
  step(attributes_made);
  step(posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO));
  // What the command says goes to the report, not over the screen.
  if (messages_ >= 0) {
    step(posix_spawn_file_actions_adddup2(&actions, messages_, STDOUT_FILENO));
    step(posix_spawn_file_actions_adddup2(&actions, messages_, STDERR_FILENO));
  } else {
    step(posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                          O_WRONLY, 0));
    step(posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO,
                                          STDERR_FILENO));
  }
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal_number : kDefaultSignals) {
    sigaddset(&defaults, signal_number);
  }
  sigset_t none;
  sigemptyset(&none);
  step(posix_spawnattr_setsigdefault(&attributes, &defaults));
  step(posix_spawnattr_setsigmask(&attributes, &none));
  // A process group of its own: a hang-up of the terminal, which ends this
  // program cleanly, must not kill the command before it has printed.
  step(posix_spawnattr_setpgroup(&attributes, 0));
  step(posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF |
                                                 POSIX_SPAWN_SETSIGMASK |
                                                 POSIX_SPAWN_SETPGROUP));
  std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                             command_.data(), nullptr};
  if (error == 0) {
    error = ::posix_spawn(&pid_, "/bin/sh", &actions, &attributes, argv.data(),
                          environ);
  }
  if (actions_made == 0) posix_spawn_file_actions_destroy(&actions);
  if (attributes_made == 0) posix_spawnattr_destroy(&attributes);
  return error;
}

int CommandPrinterDevice::AwaitEnd(int& status, int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    ClearChildEnds();
    pid_t done;
    do {
      done = ::waitpid(pid_, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == pid_) return 0;
    if (done < 0) return errno;
    // Without the pipe of child ends, a look every while.
    const int step = ChildEndFd() >= 0 ? -1 : kUnreadLookMilliseconds;
    if (milliseconds < 0) {
      WaitForFdUntil(ChildEndFd(), POLLIN, step, before_blocking_);
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - Clock::now())
                          .count();
    if (left <= 0) return -1;
    pollfd entry{ChildEndFd(), POLLIN, 0};
    (void)::poll(
        &entry, 1,
        static_cast<int>(step < 0 ? left : std::min<int64_t>(left, step)));
  }
}

CommandPrinterDevice::Reading CommandPrinterDevice::AwaitRead(
    int milliseconds) {
  if (one_page_pipe_) {
    const short revents =
        WaitForFdUntil(input_, POLLOUT, milliseconds, before_blocking_);
    if ((revents & POLLOUT) != 0) return Reading::kRead;
    return revents == 0 ? Reading::kNotYet : Reading::kGone;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int unread = 0;
    if (::ioctl(input_, FIONREAD, &unread) != 0) return Reading::kGone;
    if (unread == 0) return Reading::kRead;
    int look = kUnreadLookMilliseconds;
    if (milliseconds >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - Clock::now())
                            .count();
      if (left <= 0) return Reading::kNotYet;
      look = static_cast<int>(std::min<int64_t>(left, look));
    }
    // No events asked: the wait ends early only when the reader has gone.
    const short revents = WaitForFdUntil(input_, 0, look, before_blocking_);
    if ((revents & (POLLERR | POLLHUP)) != 0) {
      return ::ioctl(input_, FIONREAD, &unread) == 0 && unread == 0
                 ? Reading::kRead
                 : Reading::kGone;
    }
  }
}

// A command that takes nothing for so long is taken for one that never
// will. It is ended, with its process group, so that nothing more of the
// job is printed and the wait for it cannot hang.
std::string CommandPrinterDevice::EndHungCommand() {
  ::close(input_);
  input_ = -1;
  int status = 0;
  (void)::kill(-pid_, SIGTERM);
  if (AwaitEnd(status, kTerminateMilliseconds) < 0) {
    (void)::kill(-pid_, SIGKILL);
    (void)AwaitEnd(status, -1);
  }
  if (messages_ >= 0) ::close(messages_);
  messages_ = -1;
  pid_ = -1;
  return kNotReading;
}

std::string CommandPrinterDevice::Finish() {
  if (input_ >= 0) {
    ::close(input_);
    input_ = -1;
  }
  if (pid_ < 0) return {};
  std::string failure;
  int status = 0;
  // A wait that a hang-up or terminate cuts short (ProgramEnd); the job
  // stays as it is for the end of the program to finish. Once the program
  // is ending, the command gets a short while only.
  const int waited =
      AwaitEnd(status, end_request_signal == 0 ? -1 : kGraceMilliseconds);
  if (waited == 0) {
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      failure = DescribeStatus(status);
    }
  } else if (waited < 0) {
    failure = "was still running when TALNO ended";
  } else {
    failure =
        std::string("could not be waited for (") + std::strerror(waited) + ")";
  }
  if (!failure.empty()) {
    const std::string said = LastLine(messages_);
    if (!said.empty()) failure += " (" + said + ")";
  }
  if (messages_ >= 0) ::close(messages_);
  messages_ = -1;
  pid_ = -1;
  return failure;
}

void CommandPrinterDevice::Keep(std::string_view text) {
  const int fd = ::open(keep_path_.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  int error = fd < 0 ? errno : 0;
  while (error == 0 && !text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<size_t>(written));
    } else if (written < 0 && errno != EINTR) {
      error = errno;
    }
  }
  if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    ++kept_;
  } else {
    keep_error_ = std::strerror(error);
  }
}

void CommandPrinterDevice::CloseJob(const std::string& failure) {
  if (!failure.empty()) {
    ++failures_;
    last_failure_ = failure;
    if (!job_.empty()) Keep(job_);
  }
  job_.clear();
  broken_.clear();
  cut_short_ = false;
}

int CommandPrinterDevice::Deliver(std::string_view bytes, bool tested) {
  if (!broken_.empty()) {
    if (!tested) {
      job_ += bytes;
      return 0;
    }
    // The screen asks whether the printer is on line: it is not. The job
    // so far is kept; the write, sent again, begins a new one.
    CloseJob(broken_);
    return EPIPE;
  }
  if (pid_ < 0 && input_ < 0) {
    const int error = Start();
    if (error != 0) {
      ++failures_;
      last_failure_ =
          std::string("could not be started (") + std::strerror(error) + ")";
      return error;
    }
  }
  const size_t before = job_.size();
  job_ += bytes;
  cut_short_ = true;
  int error = WriteWaiting(input_, converter_.Convert(bytes), before_blocking_);
  Reading reading = Reading::kRead;
  if (error == 0 && tested) {
    reading = AwaitRead(kProbeMilliseconds);
    if (reading != Reading::kRead) error = EPIPE;
  }
  cut_short_ = false;
  if (error == 0) return 0;
  std::string failure =
      reading == Reading::kNotYet ? EndHungCommand() : Finish();
  if (failure.empty()) failure = kStoppedReading;
  if (tested) {
    job_.resize(before);
    CloseJob(failure);
    return error;
  }
  // A checked write cannot be refused without ending the program; the rest
  // of the job is kept instead.
  broken_ = failure;
  return 0;
}

int CommandPrinterDevice::Send(std::string_view bytes) {
  return Deliver(bytes, false);
}

int CommandPrinterDevice::SendTested(std::string_view bytes) {
  return Deliver(bytes, true);
}

void CommandPrinterDevice::EndJob() {
  if (!broken_.empty()) {
    CloseJob(broken_);
    return;
  }
  if (pid_ < 0 && input_ < 0) {
    job_.clear();
    return;
  }
  const bool cut_short = cut_short_;
  // A command that has stopped reading but ends well has still not printed
  // the rest. (Not looked at while the program is ending by a signal: then
  // the command only gets a short while, in Finish.)
  bool unread = false;
  if (input_ >= 0 && !cut_short && end_request_signal == 0) {
    unread = AwaitRead(-1) != Reading::kRead;
  }
  std::string failure = Finish();
  if (failure.empty() && unread) failure = kStoppedReading;
  if (failure.empty() && cut_short) {
    failure = "did not get the whole printout before TALNO ended";
  }
  CloseJob(failure);
}

std::string CommandPrinterDevice::Report() const {
  if (failures_ == 0) return {};
  std::string line =
      "talno: print command \"" + command_ + "\" " + last_failure_;
  if (failures_ > 1)
    line += " (" + Plural(failures_, "failure", "failures") + ")";
  line += "; ";
  if (!keep_error_.empty()) {
    line += "printouts could not be kept in " + keep_path_ + ": " + keep_error_;
  } else if (kept_ > 0) {
    line += Plural(kept_, "printout", "printouts") + " kept in " + keep_path_;
  } else {
    line += "nothing printed was lost";
  }
  return line;
}

}  // namespace talno
