/*
 * Runs a CUPS scheduler of the test's own inside a temporary folder, drives it with the CUPS
 * command-line tools and collects the PDFs its queues put out. Start has to succeed first: it
 * writes the configuration, starts a reader thread and the scheduler, waits for the socket to
 * answer and makes the first queue. The queues print into one FIFO; the reader appends its bytes
 * to a shared string under a mutex, and Outputs cuts a copy of that string into documents. Waiting
 * for jobs combines the scheduler's own list with those documents. The destructor ends the
 * scheduler before it stops the reader.
 */
#include "e2e/cups_scheduler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace talno::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kCupsd[] = "/usr/sbin/cupsd";

// A printer that takes PDF as it is: the text filter's PDF, or a PDF job,
// is the output. The copying filter (FILTER below) is there because CUPS
// puts out nothing for a job that needs no filter at all.
constexpr char kPdfQueuePpd[] = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TALNOPDF.PPD"
*Manufacturer: "TALNO tests"
*Product: "(PDF file)"
*ModelName: "PDF file"
*ShortNickName: "PDF file"
*NickName: "PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsVersion: 2.4
*cupsFilter2: "application/pdf application/pdf 0 FILTER"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/US Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
)PPD";

// A file that cannot be opened gives an empty string, just as an empty file does, so callers
// cannot tell the two apart.
std::string ReadFile(const std::string& path) {
  std::string bytes;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return bytes;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    bytes.append(buffer, got);
  }
  (void)std::fclose(in);  // read only: nothing to lose
  return bytes;
}

// True once something accepts connections on the path. The connection is closed unused; Start
// calls this repeatedly to learn when the scheduler is ready.
bool SocketAnswers(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // snprintf returns the length it wanted to write, without the final zero. With Linux's 108-byte
  // sun_path, a path of 107 bytes fits and one of 108 is refused rather than cut short.
  if (std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                    path.c_str()) >=
      static_cast<int>(sizeof address.sun_path)) {
    ::close(fd);
    return false;  // a path too long for a socket address
  }
  const bool answered =
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answered;
}

}  // namespace

// Runs a program found on PATH and waits for it to end, gathering its output. The status stays at
// its initial value when the pipe or the start fails, or when a signal ends the program.
CommandResult RunCommand(const std::vector<std::string>& argv,
                         bool with_errors) {
  CommandResult result;
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; the copies dup2 makes on its standard
  // streams do not have the flag and stay open.
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (with_errors) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                     O_WRONLY, 0);
  }
  // A tool that asks for input gets end of file instead of holding up the test.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  // The pointers lead into the caller's strings, which live until this function returns; the list
  // must end with a null pointer.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // The error number is the return value; errno is not the place to look.
  const int error =
      ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (error == 0) {
    char buffer[4096];
    ssize_t got;
    // The parent's write end is closed above, otherwise this loop would not see end of file.
    // Reading comes before waitpid because a child with more output than the pipe holds would
    // block and not end.
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0) {
      result.out.append(buffer, static_cast<size_t>(got));
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      result.status = WEXITSTATUS(status);
    }
  }
  ::close(out[0]);
  return result;
}

// Also runs after a Start that failed halfway, so each part is stopped only if it was started.
CupsScheduler::~CupsScheduler() {
  // Start sets pid_ to -1 when there is no child. The test matters because kill with -1 signals
  // every process the user may signal.
  if (pid_ > 0) {
    // Clean-up of the test's own scheduler: nothing to report it to.
    (void)::kill(pid_, SIGTERM);
    (void)::waitpid(pid_, nullptr, 0);
  }
  if (reader_.joinable()) {
    stopping_ = true;
    // Wakes the reader from its open: it sees a writer come and go.
    const int wake = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (wake >= 0) ::close(wake);
    reader_.join();
  }
}

// Body of the reader thread. Opening the FIFO blocks until a writer comes, and read returns 0 when
// the last writer has closed it; the loop then opens it again for the next job.
void CupsScheduler::ReadOutputs() {
  // The scheduler opens the FIFO for each job and closes it after; a job
  // that opens it again before this reader has seen the end of the one
  // before runs on in the same stream, so the jobs are told apart by their
  // PDFs, not by the opens.
  while (!stopping_) {
    const int fd = ::open(fifo_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
      // Held for one append only, not during the blocking read, so Outputs need not wait for a
      // printer's next bytes.
      const std::lock_guard<std::mutex> lock(output_mutex_);
      output_.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
  }
}

// Splits the stream at each "%PDF-" header, in order of arrival. The last document may be
// incomplete while a job is still being written.
std::vector<std::string> CupsScheduler::Outputs() const {
  std::string stream;
  {
    // Copies under the lock and searches afterwards, so the reader is held up only for the copy.
    const std::lock_guard<std::mutex> lock(output_mutex_);
    stream = output_;
  }
  std::vector<std::string> documents;
  size_t at = stream.find("%PDF-");
  while (at != std::string::npos) {
    const size_t next = stream.find("%PDF-", at + 1);
    // For the last document next is npos, and substr stops at the end of the stream. With headers
    // at 0 and 900, the first piece is bytes 0 to 899 and the second runs from 900 on.
    documents.push_back(stream.substr(at, next - at));
    at = next;
  }
  return documents;
}

// Returns an empty string on success, otherwise a message saying what failed, with log text where
// that can help.
std::string CupsScheduler::Start() {
  if (::access(kCupsd, X_OK) != 0) {
    return std::string(kCupsd) +
           " is missing: tools/setup-deps test installs CUPS";
  }
  const std::string root = folder_.path();
  socket_ = root + "/cups.sock";
  fifo_ = root + "/out.fifo";
  // The filters run as the user lp: they must reach the folder and write
  // their temporary files.
  ::chmod(root.c_str(), 0755);
  for (const char* sub : {"spool", "cache", "state", "log", "out", "ppd"}) {
    if (::mkdir((root + "/" + sub).c_str(), 0755) != 0) {
      return "mkdir " + std::string(sub) + ": " + std::strerror(errno);
    }
  }
  // The umask can take bits from the mode given to mkdir, so the chmod below sets it outright. The
  // filters' user has to write here as well as the scheduler.
  if (::mkdir((root + "/tmp").c_str(), 01777) != 0) {
    return "mkdir tmp: " + std::string(std::strerror(errno));
  }
  ::chmod((root + "/tmp").c_str(), 01777);
  // Must exist before the reader starts: its first failed open ends the thread.
  if (::mkfifo(fifo_.c_str(), 0600) != 0)
    return "mkfifo: " + std::string(std::strerror(errno));

  // One font, so that what the text filter draws is known (see the test).
  folder_.Write("fonts.conf",
                "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
                "\"fonts.dtd\">\n<fontconfig>\n"
                "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                "  <cachedir>" +
                    root +
                    "/tmp/fontconfig</cachedir>\n"
                    "  <match><edit name=\"family\" mode=\"assign\">"
                    "<string>DejaVu Sans Mono</string></edit></match>\n"
                    "</fontconfig>\n");
  // Listens on the socket alone, with no network port. Other methods depend on the two Preserve
  // lines: ReceivedDocument reads the kept job files, and CompletedJobs needs the history.
  folder_.Write("cupsd.conf",
                "Listen " + socket_ +
                    "\n"
                    "LogLevel info\nBrowsing Off\nDefaultAuthType None\n"
                    "WebInterface No\nPreserveJobFiles Yes\n"
                    "PreserveJobHistory Yes\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n"
                    "</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                    "  </Limit>\n</Policy>\n");
  // Keeps the scheduler's spool, logs and state under the test's folder. FileDevice allows the
  // queues' file: addresses, and SetEnv passes the font set-up above to the filters.
  folder_.Write("cups-files.conf",
                "ServerRoot " + root + "\nRequestRoot " + root +
                    "/spool\nTempDir " + root + "/tmp\nCacheDir " + root +
                    "/cache\nStateDir " + root + "/state\nErrorLog " + root +
                    "/log/error_log\nAccessLog " + root +
                    "/log/access_log\nPageLog " + root +
                    "/log/page_log\nPrintcap " + root +
                    "/printcap\nUser lp\nGroup lp\nSystemGroup root\n"
                    "FileDevice Yes\nSetEnv FONTCONFIG_FILE " +
                    root + "/fonts.conf\n");
  // The filter gets the job's file as its sixth argument, or on its input.
  const std::string filter = root + "/filter/copy-pdf";
  if (::mkdir((root + "/filter").c_str(), 0755) != 0) {
    return "mkdir filter: " + std::string(std::strerror(errno));
  }
  folder_.Write("filter/copy-pdf",
                "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; fi\n"
                "exec cat\n");
  ::chmod(filter.c_str(), 0755);
  std::string ppd = kPdfQueuePpd;
  // The search is case-sensitive, so it passes over "cupsFilter2" and finds the placeholder; 6 is
  // the length of that word.
  ppd.replace(ppd.find("FILTER"), 6, filter);
  folder_.Write("ppd/pdf-queue.ppd", ppd);
  // Started before the scheduler, so that a reader is waiting when a job opens the FIFO; opening
  // one to write normally blocks until then.
  reader_ = std::thread([this] { ReadOutputs(); });

  // Named variables because argv below points into these strings, which must last until the spawn.
  const std::string conf = root + "/cupsd.conf";
  const std::string files = root + "/cups-files.conf";
  const std::string log = root + "/log/cupsd.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Actions run in the order they were added: standard output must already be the log file when it
  // is copied to standard error.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // -f keeps the scheduler in the foreground, so pid_ is the scheduler itself and the destructor
  // can signal it and wait for it.
  std::vector<char*> argv = {const_cast<char*>(kCupsd),
                             const_cast<char*>("-f"),
                             const_cast<char*>("-c"),
                             const_cast<char*>(conf.c_str()),
                             const_cast<char*>("-s"),
                             const_cast<char*>(files.c_str()),
                             nullptr};
  const int error =
      ::posix_spawn(&pid_, kCupsd, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    pid_ = -1;
    return "cannot start cupsd: " + std::string(std::strerror(error));
  }

  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!SocketAnswers(socket_)) {
    int status = 0;
    // Notices a scheduler that has already ended without waiting out the 20 seconds. This call
    // also reaps it, so pid_ is cleared: the number could pass to another process.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return "cupsd ended at start" +
             std::string(::geteuid() != 0
                             ? " (it must start as root to run its filters "
                               "as lp)"
                             : "") +
             ":\n" + ReadFile(log) + ErrorLogTail();
    }
    if (Clock::now() > deadline) {
      return "cupsd did not answer on " + socket_ + ":\n" + ErrorLogTail();
    }
    ::usleep(20000);
  }
  // After -p, the option -E enables the queue and lets it accept jobs; placed before, it would ask
  // for encryption instead.
  const CommandResult queue =
      RunCommand({"lpadmin", "-h", socket_, "-p", kQueue, "-E", "-v",
                  "file://" + fifo_, "-P", root + "/ppd/pdf-queue.ppd"},
                 true);
  if (queue.status != 0) {
    return "lpadmin could not make the queue: " + queue.out + "\n" +
           ErrorLogTail();
  }
  return {};
}

// Needs the PPD that Start wrote, so page_size should be A4 or Letter, the sizes it names. The new
// queue prints into the same FIFO, and its PDFs join the others in Outputs. Returns an empty
// string on success.
std::string CupsScheduler::AddQueue(const std::string& name,
                                    const std::string& page_size) {
  const CommandResult queue =
      Admin("lpadmin", {"-p", name, "-E", "-v", "file://" + fifo_, "-P",
                        folder_.PathOf("ppd/pdf-queue.ppd"), "-o",
                        "PageSize=" + page_size});
  return queue.status == 0 ? "" : "lpadmin: " + queue.out + ErrorLogTail();
}

// Puts the test's socket in front of the arguments, so that the command goes to this scheduler and
// not the system's. Error text is included in the result.
CommandResult CupsScheduler::Admin(
    const std::string& command,
    const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {command, "-h", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunCommand(argv, true);
}

// Error output is left out here, so a failed lpstat does not have its message read as a job.
std::vector<std::string> CupsScheduler::CompletedJobs() const {
  const CommandResult listed =
      RunCommand({"lpstat", "-h", socket_, "-W", "completed", "-o"});
  std::vector<std::string> jobs;
  std::istringstream lines(listed.out);
  std::string line;
  while (std::getline(lines, line)) {
    // "talno-3 user 1024 date": a job of any queue.
    const std::string id = line.substr(0, line.find(' '));
    if (id.find('-') != std::string::npos) jobs.push_back(id);
  }
  return jobs;
}

// Polls until both sides agree: the scheduler may list a job as completed before the reader has
// taken all its bytes from the FIFO. count must be at least 1, since the last document is looked
// at.
bool CupsScheduler::WaitForCompletedJobs(size_t count,
                                         std::chrono::seconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    // The mark must start within the last 8 bytes, which leaves room for up to three after its
    // five. For a fragment of only 5 bytes, 5 - 8 wraps to a huge position, find returns npos and
    // the wait goes on.
    const std::vector<std::string> outputs = Outputs();
    // The last PDF is whole once it has its end-of-file mark.
    if (CompletedJobs().size() >= count && outputs.size() >= count &&
        outputs.back().find("%%EOF", outputs.back().size() - 8) !=
            std::string::npos) {
      return true;
    }
    ::usleep(50000);
  }
  return false;
}

// The document as the scheduler got it, before any filter. CUPS pads the job number to five
// digits: job 2 is read from spool/d00002-001. Empty if there is no such file.
std::string CupsScheduler::ReceivedDocument(int job) const {
  char name[32];
  // At most 24 characters for any int: the buffer always holds them.
  (void)std::snprintf(name, sizeof name, "/spool/d%05d-001", job);
  return ReadFile(folder_.path() + name);
}

// Writes the PDF to a file for tools that need a path. The job number serves as the place in order
// of arrival: job 2 takes outputs[1] and becomes out/2.pdf. This matches only while jobs print in
// the order of their numbers.
std::string CupsScheduler::OutputPath(int job) const {
  const std::vector<std::string> outputs = Outputs();
  const std::string name = "out/" + std::to_string(job) + ".pdf";
  // job is tested against 1 before the cast, so a zero or negative number gives an empty file
  // instead of a huge index.
  folder_.Write(name, job >= 1 && static_cast<size_t>(job) <= outputs.size()
                          ? outputs[static_cast<size_t>(job - 1)]
                          : "");
  return folder_.PathOf(name);
}

std::string CupsScheduler::ErrorLogTail() const {
  // The jobs' lines, and the scheduler's own complaints.
  std::istringstream log(ReadFile(folder_.PathOf("log/error_log")));
  std::string kept;
  std::string line;
  while (std::getline(log, line)) {
    // rfind with position 0 can match only at the start of the line, so these two tests pick out
    // lines marked E or W.
    if (line.find("[Job") != std::string::npos || line.rfind("E ", 0) == 0 ||
        line.rfind("W ", 0) == 0) {
      kept += line + "\n";
    }
  }
  const CommandResult jobs =
      RunCommand({"lpstat", "-h", socket_, "-W", "all", "-o"}, true);
  kept += "jobs:\n" + jobs.out +
          "PDFs read: " + std::to_string(Outputs().size()) + "\n";
  // Keeps the last 6000 bytes, which hold the job list and PDF count added above and the newest
  // log lines.
  return kept.size() > 6000 ? kept.substr(kept.size() - 6000) : kept;
}

}  // namespace talno::e2e
