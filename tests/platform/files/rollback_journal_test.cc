// The rollback journal on real files: what a rewrite writes, what a kill
// at any call leaves once rolled back, what a torn journal does, and that
// taking a bank lock rolls a left-over journal back.
#include "platform/files/rollback_journal.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bank/question_bank.h"
#include "support/bank_check.h"
#include "support/faulty_file_host.h"
#include "support/temp_folder.h"

namespace talno::testing {
namespace {

const char kJournal[] = "a.journal";

// Counts the bytes written to each file.
class WriteCountingHost : public FaultyFileHost {
 public:
  int Open(const std::string& path, int flags, int mode) override {
    const int fd = FaultyFileHost::Open(path, flags, mode);
    if (fd >= 0) names_[fd] = path;
    return fd;
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    written[names_[fd]] += size;
    return FaultyFileHost::Write(fd, buffer, size);
  }
  std::map<std::string, size_t> written;

 private:
  std::map<int, std::string> names_;
};

class RollbackJournalTest : public ::testing::Test {
 protected:
  std::pair<std::string, std::string> Files() const {
    return {folder_.Read("a.txt"), folder_.Read("b.txt")};
  }
  std::vector<FileRewrite> Rewrites() const {
    return {{"a.txt", kBeforeA, kAfterA}, {"b.txt", kBeforeB, kAfterB}};
  }
  void WriteBefore() const {
    folder_.Write("a.txt", kBeforeA);
    folder_.Write("b.txt", kBeforeB);
  }

  // a.txt changes in its middle, b.txt shrinks.
  const std::string kBeforeA = "line one\r\nline two\r\nline three\r\n";
  const std::string kAfterA = "line one\r\nLINE TWO\r\nline three\r\n";
  const std::string kBeforeB = "1\r\n2\r\n3\r\n4\r\n5\r\n";
  const std::string kAfterB = "1\r\n2\r\n";
  TempFolder folder_;
  IoStatus io_;
};

TEST_F(RollbackJournalTest, WritesOnlyTheChangedBytesAndRemovesTheJournal) {
  WriteBefore();
  WriteCountingHost host;
  EXPECT_EQ(RewriteThroughJournal(host, io_, kJournal, Rewrites()), 5);
  EXPECT_EQ(Files(), std::make_pair(kAfterA, kAfterB));
  EXPECT_FALSE(folder_.Exists(kJournal));
  EXPECT_EQ(host.written["a.txt"], 8u);  // "LINE TWO" alone
  EXPECT_EQ(host.written["b.txt"], 0u);  // only cut
}

TEST_F(RollbackJournalTest, UnchangedFilesAreNotTouched) {
  WriteBefore();
  WriteCountingHost host;
  EXPECT_EQ(RewriteThroughJournal(host, io_, kJournal,
                                  {{"a.txt", kBeforeA, kBeforeA}}),
            0);
  EXPECT_TRUE(host.written.empty());
}

TEST_F(RollbackJournalTest, AKillAtAnyCallRollsBackToBeforeOrLeavesAfter) {
  int kills = 0;
  for (int n = 0;; ++n) {
    WriteBefore();
    FaultyFileHost host({.op = FileOp::kAny, .after = n, .kill = true});
    IoStatus io;
    try {
      RewriteThroughJournal(host, io, kJournal, Rewrites());
    } catch (const RuntimeError&) {
    }
    if (host.injected() == 0) break;
    ++kills;
    // Looked at before the rollback, which removes the journal.
    const bool journal_left = folder_.Exists(kJournal);
    EXPECT_EQ(RollBackJournal(PosixFileHost(), io_, kJournal), journal_left);
    const auto files = Files();
    EXPECT_TRUE(files == std::make_pair(kBeforeA, kBeforeB) ||
                files == std::make_pair(kAfterA, kAfterB))
        << "kill at call " << n + 1 << ": " << ToHex(files.first) << " / "
        << ToHex(files.second);
    EXPECT_FALSE(folder_.Exists(kJournal));
  }
  EXPECT_GT(kills, 10);
}

TEST_F(RollbackJournalTest, ACreatedFileIsRemovedByTheRollback) {
  // The kill comes at the journal's removal: the change is all made.
  FaultyFileHost host({.op = FileOp::kName, .kill = true});
  try {
    RewriteThroughJournal(host, io_, kJournal, {{"new.txt", {}, "x\r\n"}});
  } catch (const RuntimeError&) {
  }
  ASSERT_TRUE(folder_.Exists("new.txt"));
  IoStatus io;
  EXPECT_TRUE(RollBackJournal(PosixFileHost(), io, kJournal));
  EXPECT_FALSE(folder_.Exists("new.txt"));
}

TEST_F(RollbackJournalTest, ATornJournalIsRemovedAndPutsNothingBack) {
  WriteBefore();
  // The journal whole: a kill at the first write to a.txt leaves it.
  FaultyFileHost host({.op = FileOp::kWrite, .file = "a.txt", .kill = true});
  try {
    RewriteThroughJournal(host, io_, kJournal, Rewrites());
  } catch (const RuntimeError&) {
  }
  const std::string journal = folder_.Read(kJournal);
  for (size_t length = 0; length < journal.size(); ++length) {
    // Files as after: a journal cut short must not put "before" back.
    folder_.Write("a.txt", kAfterA);
    folder_.Write("b.txt", kAfterB);
    std::string torn = journal.substr(0, length);
    folder_.Write(kJournal, torn);
    IoStatus io;
    EXPECT_TRUE(RollBackJournal(PosixFileHost(), io, kJournal));
    EXPECT_EQ(Files(), std::make_pair(kAfterA, kAfterB)) << length;
    EXPECT_FALSE(folder_.Exists(kJournal));
  }
  // One byte changed inside: the checksum tells.
  std::string stale = journal;
  stale[stale.size() / 2] ^= 1;
  folder_.Write(kJournal, stale);
  IoStatus io;
  RollBackJournal(PosixFileHost(), io, kJournal);
  EXPECT_EQ(Files(), std::make_pair(kAfterA, kAfterB));
  // Whole, it puts before back.
  folder_.Write(kJournal, journal);
  RollBackJournal(PosixFileHost(), io, kJournal);
  EXPECT_EQ(Files(), std::make_pair(kBeforeA, kBeforeB));
}

TEST_F(RollbackJournalTest, ALinkInTheJournalsPlaceIsNeverFollowed) {
  WriteBefore();
  folder_.Write("target", "someone else's\r\n");
  ASSERT_EQ(::symlink("target", kJournal), 0);
  // A rewrite does not write through it...
  IoStatus io;
  EXPECT_THROW(RewriteThroughJournal(PosixFileHost(), io, kJournal, Rewrites()),
               RuntimeError);
  EXPECT_EQ(Files(), std::make_pair(kBeforeA, kBeforeB));
  // ...and the rollback removes the link alone.
  EXPECT_TRUE(RollBackJournal(PosixFileHost(), io_, kJournal));
  EXPECT_FALSE(std::filesystem::is_symlink(kJournal));
  EXPECT_EQ(folder_.Read("target"), "someone else's\r\n");
  EXPECT_EQ(Files(), std::make_pair(kBeforeA, kBeforeB));
}

// A rewrite of mcquest.dat and mcchoice.001 killed half-way, then each lock
// taker in turn.
class JournalAtTheLockTest : public RollbackJournalTest {
 protected:
  void LeaveHalfARewrite() {
    BankBytes({SelfNamedQuestion("1", 3), SelfNamedQuestion("2", 3)})
        .WriteTo(folder_);
    before_ = folder_.Read("mcquest.dat");
    // Question 1 loses its line and its group: the kill comes after the
    // question file was rewritten, before the choices were.
    const MultipleChoiceBankBytes after =
        BankBytes({SelfNamedQuestion("2", 3)});
    FaultyFileHost host(
        {.op = FileOp::kWrite, .file = "mcchoice.001", .kill = true});
    try {
      RewriteThroughJournal(
          host, io_, "mcquest.journal",
          {{"mcquest.dat", before_, after.questions},
           {"mcchoice.001", folder_.Read("mcchoice.001"), after.choices[0]}});
    } catch (const RuntimeError&) {
    }
    ASSERT_TRUE(folder_.Exists("mcquest.journal"));
    ASSERT_NE(folder_.Read("mcquest.dat"), before_);
  }
  std::string before_;
};

TEST_F(JournalAtTheLockTest, ALookupUnderTheSharedLockRollsItBack) {
  LeaveHalfARewrite();
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(PosixFileHost(), io_);
  MultipleChoiceQuestion question;
  ASSERT_TRUE(ReadMultipleChoiceQuestion(bank, 2, question));
  EXPECT_EQ(question.text, " Q2");
  EXPECT_EQ(question.choices[0], "Q2/1");
  EXPECT_FALSE(folder_.Exists("mcquest.journal"));
  EXPECT_EQ(folder_.Read("mcquest.dat"), before_);
}

TEST_F(JournalAtTheLockTest, ATrueFalseLookupRollsItBack) {
  folder_.Write("tfquest.dat", "T one\r\nF two\r\n");
  // Question 1 removed, the kill at the cut that ends the rewrite.
  FaultyFileHost host({.op = FileOp::kTruncate, .kill = true});
  try {
    RewriteThroughJournal(host, io_, "tfquest.journal",
                          {{"tfquest.dat", "T one\r\nF two\r\n", "F two\r\n"}});
  } catch (const RuntimeError&) {
  }
  ASSERT_NE(folder_.Read("tfquest.dat"), "T one\r\nF two\r\n");
  TextFile bank(PosixFileHost(), io_, kTrueFalseQuestionFile);
  TrueFalseQuestion question;
  ASSERT_TRUE(ReadTrueFalseQuestion(bank, 1, question));
  EXPECT_EQ(question.text, " one");
  EXPECT_FALSE(folder_.Exists("tfquest.journal"));
}

TEST_F(JournalAtTheLockTest, OpeningForAddingRollsItBack) {
  LeaveHalfARewrite();
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(PosixFileHost(), io_);
  ASSERT_TRUE(OpenBankForAdding(bank.All()));
  for (TextFile* file : bank.All()) file->Close();
  EXPECT_FALSE(folder_.Exists("mcquest.journal"));
  EXPECT_EQ(folder_.Read("mcquest.dat"), before_);
  EXPECT_EQ(CheckBankFiles(folder_.path(), true), "");
}

TEST(JournalPathTest, IsNamedAfterTheLockedFile) {
  EXPECT_EQ(JournalPathFor("tfquest.dat"), "tfquest.journal");
  EXPECT_EQ(JournalPathFor("bank/mcquest.dat"), "bank/mcquest.journal");
  EXPECT_EQ(JournalPathFor("a.b/file"), "a.b/file.journal");
}

}  // namespace
}  // namespace talno::testing
