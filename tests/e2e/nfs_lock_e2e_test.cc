// The bank lock on a network folder: the program runs with a preloaded
// library that gives flock the semantics of the Linux NFS client (a record
// lock of the process, dropped by the first close of any descriptor of the
// file), while this process, as a second program, looks at the lock at
// every write and truncation of a bank file (and at every read, where the
// flow reads under a shared lock). The lock must stand at each of them,
// from the first to the last, in every flow that changes the bank.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

// One step of the program as the second program saw it.
struct Step {
  std::string call;  // write, ftruncate, read
  std::string file;  // the bank file it was made on
  bool locked = false;
};

// Listens on a Unix socket for the preloaded library's questions, answers
// each once it has looked at the lock (F_OFD_GETLK, which shows record
// locks and open-file-description locks alike), and keeps what it saw.
class LockProber {
 public:
  explicit LockProber(std::string path) : path_(std::move(path)) {
    listener_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool listening =
        listener_ >= 0 &&
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address),
               sizeof address) == 0 &&
        ::listen(listener_, 4) == 0 && ::pipe2(stop_, O_CLOEXEC) == 0;
    EXPECT_TRUE(listening) << path_;
    if (listening) thread_ = std::thread([this] { Serve(); });
  }
  ~LockProber() {
    if (thread_.joinable()) {
      const char byte = 0;
      EXPECT_EQ(::write(stop_[1], &byte, 1), 1);
      thread_.join();
    }
    for (const int fd : {listener_, stop_[0], stop_[1]}) {
      if (fd >= 0) ::close(fd);
    }
    (void)::unlink(path_.c_str());  // goes with its folder anyway
  }
  LockProber(const LockProber&) = delete;
  LockProber& operator=(const LockProber&) = delete;

  std::vector<Step> Steps() {
    const std::lock_guard<std::mutex> guard(mutex_);
    return steps_;
  }

 private:
  void Serve() {
    std::vector<pollfd> fds = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (;;) {
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents != 0) break;
      if (fds[1].revents != 0) {
        const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer >= 0) fds.push_back({peer, POLLIN, 0});
      }
      for (size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        char message[8192];
        const ssize_t got = ::recv(fds[i].fd, message, sizeof message, 0);
        if (got <= 0) {
          ::close(fds[i].fd);
          fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i--));
          continue;
        }
        Answer(std::string(message, static_cast<size_t>(got)));
        const char done = 'k';
        (void)::send(fds[i].fd, &done, 1, MSG_NOSIGNAL);
      }
    }
    for (size_t i = 2; i < fds.size(); ++i) ::close(fds[i].fd);
  }

  void Answer(const std::string& message) {
    const size_t blank = message.find(' ');
    const size_t newline = message.find('\n');
    Step step{message.substr(0, blank),
              message.substr(blank + 1, newline - blank - 1)};
    const std::string questions = message.substr(newline + 1);
    const int fd = ::open(questions.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    step.locked = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 &&
                  probe.l_type != F_UNLCK;
    if (fd >= 0) ::close(fd);
    const std::lock_guard<std::mutex> guard(mutex_);
    steps_.push_back(step);
  }

  std::string path_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Step> steps_;
};

// What the steps show: how many there were of `call` on files ending in
// `file`, and every step made without the lock.
struct Verdict {
  std::vector<Step> steps;
  int Count(const std::string& call, const std::string& file) const {
    int count = 0;
    for (const Step& step : steps) {
      if (step.call == call && step.file.ends_with("/" + file)) ++count;
    }
    return count;
  }
  std::string Unlocked() const {
    std::string out;
    for (const Step& step : steps) {
      if (!step.locked) out += step.call + " " + step.file + "\n";
    }
    return out;
  }
};

// A session of the program on a network folder, watched by a prober.
class NfsLockE2eTest : public ::testing::Test {
 protected:
  SessionOptions Options(bool probe_reads = false) {
    SessionOptions options;
    options.extra_env["LD_PRELOAD"] = TALNO_NFS_LOCKS_PRELOAD;
    options.extra_env["TALNO_LOCK_PROBE"] = socket_;
    if (probe_reads) options.extra_env["TALNO_LOCK_PROBE_READS"] = "1";
    return options;
  }
  // A multiple-choice bank with the debris of an interrupted save (a group
  // beyond what the lines call for) and a last line without its line end:
  // opening it for adding cuts a choice file and writes a line end, after a
  // count of its lines through a second descriptor.
  static void WriteDebrisBank(WorkFolder& folder) {
    folder.Write("tfquest.dat", "T Old.\r\nF Older.");
    folder.Write("mcquest.dat", "3 a First?\r\n3 b Second?");
    folder.Write("mcchoice.001",
                 "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nx\r\ny\r\nz\r\n");
    folder.Write("mcchoice.002", "");
    folder.Write("mcchoice.003", "");
  }
  // Saves "Third?" with three choices, the third right.
  static ::testing::AssertionResult SaveMultipleChoice(PtySession& session) {
    for (const auto& [keys, row, text] :
         std::vector<std::tuple<std::string, int, std::string>>{
             {"3", 5, "Enter question"},
             {"Third?\r", 12, "(a,b or c)"},
             {"c", 1, "Enter the first choice:"},
             {"p\r", 3, "Enter the second choice:"},
             {"q\r", 5, "Enter the third choice:"},
             {"r\r", 22, "Save this question? (Y/N)"},
             {"Y", 23, "Press any key to continue"},
             {"q", 2, kMultipleChoiceMenu}}) {
      if (auto result = SendAndWaitForRow(session, keys, row, text); !result) {
        return result;
      }
    }
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult SaveTrueFalse(PtySession& session) {
    for (const auto& [keys, row, text] :
         std::vector<std::tuple<std::string, int, std::string>>{
             {"Newest.\r", 12, "Which would be the answer? T or F?"},
             {"t", 22, "Save this question? (Y/N)"},
             {"y", 23, "Press any key to continue"},
             {"Q", 2, kTrueFalseMenu}}) {
      if (auto result = SendAndWaitForRow(session, keys, row, text); !result) {
        return result;
      }
    }
    return ::testing::AssertionSuccess();
  }
  static void Quit(PtySession& session) {
    ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));
    session.Send("5");
    EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  }
  // On the debris bank: a multiple-choice question and then a true/false
  // one saved, each entry screen's warning answered with `overwrite` ("N"
  // adds, "Y" starts over), and out.
  static void SaveOneOfEachKind(PtySession& session,
                                const std::string& overwrite) {
    WriteDebrisBank(session.folder());
    ASSERT_TRUE(StartAtMainMenu(session));
    ASSERT_TRUE(SendAndWaitForRow(session, "1", 2, kMultipleChoiceMenu));
    ASSERT_TRUE(SendAndWaitForRow(session, "1", 1, "If you want to overwrite"));
    ASSERT_TRUE(SendAndWaitForRow(session, overwrite, 3, "How many choices"));
    ASSERT_TRUE(SaveMultipleChoice(session));
    ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));
    ASSERT_TRUE(SendAndWaitForRow(session, "2", 2, kTrueFalseMenu));
    ASSERT_TRUE(SendAndWaitForRow(session, "1", 1, "If you want to overwrite"));
    ASSERT_TRUE(SendAndWaitForRow(session, overwrite, 5, "Enter new question"));
    ASSERT_TRUE(SaveTrueFalse(session));
    ASSERT_NO_FATAL_FAILURE(Quit(session));
  }

  WorkFolder sockets_;
  std::string socket_ = sockets_.PathOf("probe");
  LockProber prober_{socket_};
};

TEST_F(NfsLockE2eTest, AddingToABankWithDebrisHoldsTheLockAtEveryChange) {
  PtySession session(Options());
  ASSERT_NO_FATAL_FAILURE(SaveOneOfEachKind(session, "N"));

  const Verdict verdict{prober_.Steps()};
  EXPECT_EQ(verdict.Count("ftruncate", "mcchoice.001"), 1);  // the debris
  EXPECT_EQ(verdict.Count("write", "mcchoice.001"), 1);      // the save
  EXPECT_GE(verdict.Count("write", "mcquest.dat"), 2);  // line end, the save
  EXPECT_GE(verdict.Count("write", "tfquest.dat"), 2);
  EXPECT_EQ(verdict.Unlocked(), "");
  EXPECT_EQ(session.folder().Read("mcquest.dat"),
            "3 a First?\r\n3 b Second?\r\n3 c Third?\r\n");
  EXPECT_EQ(session.folder().Read("mcchoice.001"),
            "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\np\r\nq\r\nr\r\n");
}

TEST_F(NfsLockE2eTest, StartingOverHoldsTheLockAtEveryChange) {
  PtySession session(Options());
  ASSERT_NO_FATAL_FAILURE(SaveOneOfEachKind(session, "Y"));

  const Verdict verdict{prober_.Steps()};
  for (const char* file : {"mcquest.dat", "mcchoice.001", "mcchoice.002",
                           "mcchoice.003", "tfquest.dat"}) {
    EXPECT_EQ(verdict.Count("ftruncate", file), 1) << file;
  }
  EXPECT_EQ(verdict.Unlocked(), "");
  EXPECT_EQ(session.folder().Read("mcquest.dat"), "3 c Third?\r\n");
  EXPECT_EQ(session.folder().Read("tfquest.dat"), "T Newest.\r\n");
}

TEST_F(NfsLockE2eTest, ImportHoldsTheLockAtEveryChange) {
  PtySession session([&] {
    SessionOptions options = Options();
    options.arguments = {"import", "new.gift"};
    return options;
  }());
  WriteDebrisBank(session.folder());
  session.folder().Write(
      "new.gift",
      "Water is wet.{TRUE}\n\nPick one.{=one ~two ~three}\n\n"
      "Fire is cold.{FALSE}\n\nAnd one more.{~a =b ~c ~d}\n");
  session.Start();
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  const Verdict verdict{prober_.Steps()};
  EXPECT_EQ(verdict.Count("ftruncate", "mcchoice.001"), 1);
  // Each kind: its journal, the line end the debris bank lacked, the lines.
  EXPECT_GE(verdict.Count("write", "mcquest.journal"), 1);
  EXPECT_GE(verdict.Count("write", "tfquest.journal"), 1);
  EXPECT_GE(verdict.Count("write", "mcquest.dat"), 2);
  EXPECT_GE(verdict.Count("write", "tfquest.dat"), 2);
  EXPECT_EQ(verdict.Unlocked(), "");
}

// The editor's removals, a correction and their undoing rewrite the files
// in place through the rollback journal, all under the lock.
TEST_F(NfsLockE2eTest, EditingHoldsTheLockAtEveryChange) {
  PtySession session([&] {
    SessionOptions options = Options();
    options.arguments = {"edit"};
    return options;
  }());
  WorkFolder& folder = session.folder();
  const std::string true_false = "T One.\r\nF Two.\r\nT Three.\r\n";
  folder.Write("tfquest.dat", true_false);
  folder.Write("mcquest.dat", "3 a First?\r\n4 b Second?\r\n3 c Third?\r\n");
  folder.Write("mcchoice.001", "1\r\n2\r\n3\r\n7\r\n8\r\n9\r\n");
  folder.Write("mcchoice.002", "a\r\nb\r\nc\r\nd\r\n");
  folder.Write("mcchoice.003", "");
  session.Start();
  ASSERT_TRUE(session.WaitForRow(1, "TRUE/FALSE QUESTIONS")) << session.Dump();
  session.Press(VTERM_KEY_DOWN);
  session.Press(VTERM_KEY_DEL);
  ASSERT_TRUE(session.WaitForRow(23, "Remove question 2?")) << session.Dump();
  ASSERT_TRUE(SendAndWaitForRow(session, "y", 23, "Question 2 is removed."));
  ASSERT_TRUE(SendAndWaitForRow(session, "\t", 1, "MULTIPLE-CHOICE"));
  session.Send("2\r");
  session.Press(VTERM_KEY_DEL);
  ASSERT_TRUE(session.WaitForRow(23, "Remove question 2?"));
  ASSERT_TRUE(SendAndWaitForRow(session, "Y", 23, "Question 2 is removed."));
  ASSERT_TRUE(SendAndWaitForRow(session, "\r", 1, "QUESTION 2"));
  session.Send("??");
  session.PressFunctionKey(2);
  ASSERT_TRUE(session.WaitForRow(23, "Question 2 is saved.")) << session.Dump();
  ASSERT_TRUE(SendAndWaitForRow(session, "u", 23, "Undone: the correction"));
  ASSERT_TRUE(SendAndWaitForRow(session, "u", 23, "Undone: the removal"));
  ASSERT_TRUE(SendAndWaitForRow(session, "u", 1, "TRUE/FALSE QUESTIONS"));
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();

  const Verdict verdict{prober_.Steps()};
  EXPECT_GE(verdict.Count("write", "tfquest.journal"), 2);
  EXPECT_GE(verdict.Count("write", "mcquest.journal"), 3);
  EXPECT_GE(verdict.Count("ftruncate", "mcchoice.002"), 1);
  EXPECT_EQ(verdict.Unlocked(), "");
  EXPECT_EQ(folder.Read("tfquest.dat"), true_false);
  EXPECT_EQ(folder.Read("mcchoice.002"), "a\r\nb\r\nc\r\nd\r\n");
}

// Reading for an export happens under the shared lock, for both kinds.
TEST_F(NfsLockE2eTest, ExportReadsUnderTheLock) {
  PtySession session([&] {
    SessionOptions options = Options(/*probe_reads=*/true);
    options.arguments = {"export"};
    return options;
  }());
  session.folder().Write("tfquest.dat", "T Old.\r\n");
  session.folder().Write("mcquest.dat", "3 a First?\r\n");
  session.folder().Write("mcchoice.001", "1\r\n2\r\n3\r\n");
  session.folder().Write("mcchoice.002", "");
  session.folder().Write("mcchoice.003", "");
  session.Start();
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  const Verdict verdict{prober_.Steps()};
  EXPECT_GE(verdict.Count("read", "tfquest.dat"), 1);
  EXPECT_GE(verdict.Count("read", "mcchoice.001"), 1);
  EXPECT_EQ(verdict.Unlocked(), "");
}

}  // namespace
}  // namespace talno::e2e
