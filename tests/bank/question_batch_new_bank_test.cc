// A batch into a folder without a true/false bank: the staged lines' own
// file becomes tfquest.dat, named once they are durable, instead of being
// copied; where that cannot be done (the name taken meanwhile, a file
// system that will not link, a journal left to roll back) the batch goes in
// by the copy as into a bank that is there, and a failed link is reported
// with the bank left absent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bank/question_bank.h"
#include "bank/question_batch.h"
#include "platform/files/file_lock.h"
#include "platform/files/rollback_journal.h"
#include "support/faulty_file_host.h"
#include "support/recording_file_host.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

// Records the syncs, copies and links that reach the files, and gives a
// link `link_error` (0: the real call); with `made_meanwhile`, another
// program's tfquest.dat appears just before the link.
class LinkRecordingHost : public RecordingFileHost {
 public:
  int Link(int fd, const std::string& to) override {
    log.push_back("link " + to);
    if (!made_meanwhile.empty()) {
      const int other = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      EXPECT_GE(other, 0);
      EXPECT_EQ(::write(other, made_meanwhile.data(), made_meanwhile.size()),
                static_cast<ssize_t>(made_meanwhile.size()));
      ::close(other);
    }
    if (link_error != 0) return -link_error;
    return RecordingFileHost::Link(fd, to);
  }

  int link_error = 0;
  std::string made_meanwhile;
};

class NewBankTest : public ScreenTest {
 protected:
  // 2,000 true/false questions: more lines than the staging buffer holds.
  static constexpr int kQuestions = 2000;
  static std::string Line(int i) {
    return std::string(i % 2 == 0 ? "T" : "F") + " S" + std::to_string(i) +
           std::string(50, 'x') + "\r\n";
  }
  static std::string Lines() {
    std::string lines;
    for (int i = 0; i < kQuestions; ++i) lines += Line(i);
    return lines;
  }
  static void Stage(QuestionBatch& batch) {
    for (int i = 0; i < kQuestions; ++i) {
      const std::string line = Line(i);
      batch.AddTrueFalse(line[0], line.substr(2, line.size() - 4));
    }
  }
  // The bank's bytes as a reader finds them, under the lock every reader
  // takes (which rolls a journal left behind back first).
  std::string ReadUnderLock() {
    FileLock lock(machine().files, machine().io, kTrueFalseQuestionFile,
                  FileLock::Mode::kShared);
    std::string bytes = folder_.Read(kTrueFalseQuestionFile);
    lock.Release();
    return bytes;
  }
  // The mode a file made by the program's create gets here (the umask's).
  static mode_t CreatedMode() {
    const int fd = ::open("made", O_WRONLY | O_CREAT | O_EXCL, 0666);
    EXPECT_GE(fd, 0);
    struct stat info {};
    EXPECT_EQ(::fstat(fd, &info), 0);
    ::close(fd);
    return info.st_mode;
  }
};

// The staging file synced, named, its folder synced: two syncs and no copy.
// The bank has the mode of a created file and every line, coded from 1.
TEST_F(NewBankTest, TheStagedLinesBecomeTheBankOnceDurable) {
  LinkRecordingHost host;
  UseFileHost(host);
  QuestionBatch batch(host, machine().io);
  Stage(batch);
  const size_t staged = host.log.size();
  CodeRange codes;
  batch.Commit(QuestionKind::kTrueFalse, codes);
  EXPECT_EQ(codes, (CodeRange{1, kQuestions}));
  const std::vector<std::string> calls(
      host.log.begin() + static_cast<std::ptrdiff_t>(staged), host.log.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"sync .", "link tfquest.dat",
                                             "sync folder"}));
  UseFileHost(PosixFileHost());
  EXPECT_EQ(ReadUnderLock(), Lines());
  struct stat info {};
  ASSERT_EQ(::stat(kTrueFalseQuestionFile, &info), 0);
  EXPECT_EQ(info.st_mode, CreatedMode());
  EXPECT_EQ(info.st_nlink, 1u);
}

// Where the link is refused the lines go in by the copy under the lock, after
// whatever another program made meanwhile; a link that fails otherwise ends
// the batch with the run-time error and no bank.
TEST_F(NewBankTest, ARefusedLinkCopiesAndAFailedOneIsReported) {
  const std::string other = "T Sother\r\n";
  const struct {
    const char* what;
    int error;
    bool made_meanwhile;
    int failure;
  } cases[] = {
      {"made meanwhile", EEXIST, true, 0},
      {"another file system", EXDEV, false, 0},
      {"links refused", EPERM, false, 0},
      {"no /proc", ENOENT, false, 0},
      {"disk failure", EIO, false, kDiskWriteError},
      {"disk full", ENOSPC, false, kDiskWriteError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(kTrueFalseQuestionFile);
    LinkRecordingHost host;
    host.link_error = c.error;
    if (c.made_meanwhile) host.made_meanwhile = other;
    UseFileHost(host);
    CodeRange codes;
    int failure = 0;
    try {
      QuestionBatch batch(host, machine().io);
      Stage(batch);
      batch.Commit(QuestionKind::kTrueFalse, codes);
    } catch (const RuntimeError& error) {
      failure = error.code();
    }
    UseFileHost(PosixFileHost());
    EXPECT_EQ(failure, c.failure);
    if (c.failure != 0) {
      EXPECT_EQ(codes.count, 0);
      EXPECT_FALSE(folder_.Exists(kTrueFalseQuestionFile));
      continue;
    }
    const int before = c.made_meanwhile ? 1 : 0;
    EXPECT_EQ(codes, (CodeRange{before + 1, kQuestions}));
    EXPECT_EQ(ReadUnderLock(), (c.made_meanwhile ? other : "") + Lines());
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "copy tfquest.dat"),
              host.log.end());
  }
}

// A journal left in the folder (its bank removed since) is the lock's to roll
// back: the batch takes the lock, as into a bank that is there, and the lines
// it adds are not cut back by that journal later.
TEST_F(NewBankTest, AJournalLeftBehindIsRolledBackNotLinkedPast) {
  IoStatus io;
  BeginGrowthJournal(PosixFileHost(), io, "tfquest.journal",
                     {{kTrueFalseQuestionFile, 0}});
  LinkRecordingHost host;
  UseFileHost(host);
  QuestionBatch batch(host, machine().io);
  Stage(batch);
  CodeRange codes;
  batch.Commit(QuestionKind::kTrueFalse, codes);
  EXPECT_EQ(codes, (CodeRange{1, kQuestions}));
  UseFileHost(PosixFileHost());
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "link tfquest.dat"),
            0);
  EXPECT_FALSE(folder_.Exists("tfquest.journal"));
  EXPECT_EQ(ReadUnderLock(), Lines());
}

// Multiple choice is never linked: its choice files come first, made empty
// and filled under the lock of the question file.
TEST_F(NewBankTest, AMultipleChoiceBankIsMadeAndCopiedInto) {
  LinkRecordingHost host;
  UseFileHost(host);
  QuestionBatch batch(host, machine().io);
  const std::vector<std::string> choices = {std::string(60, 'a'),
                                            std::string(60, 'b'), "c"};
  for (int i = 0; i < kQuestions; ++i) {
    batch.AddMultipleChoice('a', "Q" + std::to_string(i) + std::string(50, 'x'),
                            choices);
  }
  CodeRange codes;
  batch.Commit(QuestionKind::kMultipleChoice, codes);
  EXPECT_EQ(codes, (CodeRange{1, kQuestions}));
  for (const std::string& call : host.log) {
    EXPECT_NE(call.rfind("link", 0), 0u) << call;
  }
  EXPECT_NE(std::find(host.log.begin(), host.log.end(), "copy mcquest.dat"),
            host.log.end());
}

}  // namespace
}  // namespace talno::testing
