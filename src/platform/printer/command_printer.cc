#include "platform/printer/command_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "platform/end_request.h"

namespace talno {
namespace {

// How long a command may take to finish its job when the program is ending
// by hang-up or terminate; after that it is left running on its own.
constexpr int kGraceMilliseconds = 5000;

// The pipe holds one page: a write is then known to be read when the pipe
// has room again, which is how a tested write knows the command took it.
constexpr int kPipeBytes = 4096;

constexpr char kStoppedReading[] =
    "stopped reading before the end of a printout";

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
    : command_(std::move(command)), keep_path_(Absolute(keep_path)) {}

CommandPrinterDevice::~CommandPrinterDevice() {
  for (int fd : {input_, exit_fd_, messages_}) {
    if (fd >= 0) ::close(fd);
  }
}

int CommandPrinterDevice::Start() {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return errno;
  // A larger pipe only saves wake-ups; the default size works as well.
  (void)::fcntl(pipe_fds[1], F_SETPIPE_SZ, kPipeBytes);
  const int flags = ::fcntl(pipe_fds[1], F_GETFL);
  if (flags < 0 || ::fcntl(pipe_fds[1], F_SETFL, flags | O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return error;
  }
  messages_ = ::memfd_create("talno-print-command", MFD_CLOEXEC);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  // What the command says goes to the report, not over the screen.
  const char* quiet = "/dev/null";
  if (messages_ >= 0) {
    posix_spawn_file_actions_adddup2(&actions, messages_, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messages_, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, quiet, O_WRONLY,
                                     0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal_number : kDefaultSignals) {
    sigaddset(&defaults, signal_number);
  }
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  // A process group of its own: a hang-up of the terminal, which ends this
  // program cleanly, must not kill the command before it has printed.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF |
                                            POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETPGROUP);
  std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                             command_.data(), nullptr};
  const int error = ::posix_spawn(&pid_, "/bin/sh", &actions, &attributes,
                                  argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_fds[0]);
  if (error != 0) {
    pid_ = -1;
    ::close(pipe_fds[1]);
    if (messages_ >= 0) ::close(messages_);
    messages_ = -1;
    return error;
  }
  input_ = pipe_fds[1];
  exit_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  return 0;
}

std::string CommandPrinterDevice::Finish() {
  if (input_ >= 0) {
    ::close(input_);
    input_ = -1;
  }
  if (pid_ < 0) return {};
  std::string failure;
  bool ended = true;
  if (exit_fd_ >= 0) {
    if (end_request_signal == 0) {
      // A wait that a hang-up or terminate cuts short (ProgramEnd); the
      // job stays as it is for the end of the program to finish.
      WaitForFd(exit_fd_, POLLIN, before_blocking_);
    } else {
      pollfd entry{exit_fd_, POLLIN, 0};
      ended = ::poll(&entry, 1, kGraceMilliseconds) > 0;
    }
  }
  if (ended) {
    int status = 0;
    pid_t done;
    do {
      done = ::waitpid(pid_, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done == pid_ && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      failure = DescribeStatus(status);
    }
  } else {
    failure = "was still running when TALNO ended";
  }
  if (!failure.empty()) {
    const std::string said = LastLine(messages_);
    if (!said.empty()) failure += " (" + said + ")";
  }
  for (int* fd : {&exit_fd_, &messages_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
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
  if (error == 0 && tested) {
    // Room in the one-page pipe again means the command has read it all.
    const short revents = WaitForFd(input_, POLLOUT, before_blocking_);
    if ((revents & POLLOUT) == 0) error = EPIPE;
  }
  cut_short_ = false;
  if (error == 0) return 0;
  std::string failure = Finish();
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
    unread = (WaitForFd(input_, POLLOUT, before_blocking_) & POLLOUT) == 0;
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
