// Appending the bytes of another open file by a copy in the kernel: the
// bytes held go first, the copy lands at the end, later writes append
// again, a refusal writes nothing, and a failure is checked; the device's
// writing of each piece copied is started at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/text_file.h"
#include "support/faulty_file_host.h"
#include "support/temp_folder.h"
#include "support/text_file_test.h"

namespace talno::testing {
namespace {

// A host whose kernel copy gives `error` (a refusal or a failure) and never
// copies.
class CopyFailingHost : public FaultyFileHost {
 public:
  explicit CopyFailingHost(int error) : error_(error) {}
  ssize_t CopyRange(int /*from*/, off_t* /*from_at*/, int /*to*/,
                    off_t* /*to_at*/, size_t /*size*/) override {
    ++copies;
    return -error_;
  }
  int copies = 0;

 private:
  int error_;
};

// Notes the ranges of the copies and of the writebacks started, and gives
// the writebacks `error` (0: the real call).
class WritebackRecordingHost : public FaultyFileHost {
 public:
  explicit WritebackRecordingHost(int error) : error_(error) {}
  ssize_t CopyRange(int from, off_t* from_at, int to, off_t* to_at,
                    size_t size) override {
    const off_t at = *to_at;
    const ssize_t copied =
        FaultyFileHost::CopyRange(from, from_at, to, to_at, size);
    if (copied > 0) copies.emplace_back(at, copied);
    return copied;
  }
  int StartWriteback(int fd, off_t from, off_t length) override {
    writebacks.emplace_back(from, length);
    if (error_ != 0) return -error_;
    return FaultyFileHost::StartWriteback(fd, from, length);
  }
  std::vector<std::pair<off_t, off_t>> copies;
  std::vector<std::pair<off_t, off_t>> writebacks;

 private:
  int error_;
};

class AppendCopyTest : public TextFileTest {
 protected:
  // Another program adds "X" at the end of a.dat, past the test's file.
  static bool AnotherProgramAppendsX() {
    const int other = ::open("a.dat", O_WRONLY | O_APPEND | O_CLOEXEC);
    if (other < 0) return false;
    const bool written = ::write(other, "X", 1) == 1;
    ::close(other);
    return written;
  }
  // The source file, open for reading at its start.
  int Source(const std::string& bytes) {
    folder_.Write("staged", bytes);
    source_ = ::open("staged", O_RDONLY | O_CLOEXEC);
    return source_;
  }
  void TearDown() override {
    if (source_ >= 0) ::close(source_);
  }

  int source_ = -1;
};

TEST_F(AppendCopyTest, CopiesAfterTheHeldBytesAndLaterWritesAppendAgain) {
  folder_.Write("a.dat", "old\r\n");
  FaultyFileHost host;
  TextFile file(host, io_, "a.dat");
  file.Append();
  file.Write("held\r\n");
  const std::string staged = "one\r\ntwo\r\n";
  // Only the first `length` bytes of the source are copied.
  EXPECT_TRUE(file.AppendCopy(Source(staged + "not this"),
                              static_cast<off_t>(staged.size())));
  // Another program adds to the file: the next write still goes to its end.
  ASSERT_TRUE(AnotherProgramAppendsX());
  file.Write("tail");
  file.Close();
  EXPECT_EQ(folder_.Read("a.dat"), "old\r\nheld\r\none\r\ntwo\r\nXtail");
  EXPECT_EQ(host.injected(), 0);
}

TEST_F(AppendCopyTest, ARefusedCopyWritesNothingAndTheFileStaysAppending) {
  for (const int refusal : {EXDEV, EINVAL, ENOSYS, EOPNOTSUPP, EBADF}) {
    SCOPED_TRACE(refusal);
    folder_.Write("a.dat", "old\r\n");
    CopyFailingHost host(refusal);
    TextFile file(host, io_, "a.dat");
    file.Append();
    file.Write("held");
    EXPECT_FALSE(file.AppendCopy(Source("staged"), 6));
    EXPECT_EQ(host.copies, 1);
    EXPECT_FALSE(io_.Pending());
    ASSERT_TRUE(AnotherProgramAppendsX());
    file.Write("tail");
    file.Close();
    EXPECT_EQ(folder_.Read("a.dat"), "old\r\nheldXtail");
    ::close(source_);
    source_ = -1;
  }
}

TEST_F(AppendCopyTest, AFailedCopyIsCheckedWithTheCodeOfItsErrno) {
  folder_.Write("a.dat", "old\r\n");
  CopyFailingHost host(ENOSPC);
  TextFile file(host, io_, "a.dat");
  file.Append();
  EXPECT_EQ(FailureOf([&] { file.AppendCopy(Source("staged"), 6); }), 101);
  EXPECT_EQ(folder_.Read("a.dat"), "old\r\n");
}

// A source shorter than promised ends the copy early: a failure, not a
// short file taken as whole.
TEST_F(AppendCopyTest, ASourceShorterThanTheLengthIsAFailure) {
  folder_.Write("a.dat", "");
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Append();
  EXPECT_NE(FailureOf([&] { file.AppendCopy(Source("abc"), 10); }), 0);
}

// A copy of more than one piece (8 MiB) starts the writeback of each piece
// as it is copied, the ranges following one another from the old end to the
// new one. Where the call cannot be had, the copy goes on without it; a
// writeback that fails is checked as a failed write.
TEST_F(AppendCopyTest, StartsTheWritebackOfEachPieceCopied) {
  constexpr off_t kPiece = off_t{8} << 20;
  const std::string staged(static_cast<size_t>(kPiece + kPiece / 2), 'x');
  const struct {
    int error;
    int failure;
    size_t writebacks;
  } cases[] = {
      {0, 0, 2},      {ENOSYS, 0, 1}, {EINVAL, 0, 1},
      {ESPIPE, 0, 1}, {EIO, 101, 1},  {ENOSPC, 101, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    folder_.Write("a.dat", "old\r\n");
    WritebackRecordingHost host(c.error);
    TextFile file(host, io_, "a.dat");
    file.Append();
    EXPECT_EQ(FailureOf([&] {
                file.AppendCopy(Source(staged),
                                static_cast<off_t>(staged.size()));
              }),
              c.failure);
    EXPECT_EQ(host.writebacks.size(), c.writebacks);
    if (c.failure == 0) {
      file.Close();
      EXPECT_EQ(folder_.Read("a.dat"), "old\r\n" + staged);
    }
    // Each writeback covers what was copied since the one before.
    off_t at = 5;
    for (const auto& [from, length] : host.writebacks) {
      EXPECT_EQ(from, at);
      EXPECT_LE(length, kPiece);
      at += length;
    }
    if (c.writebacks == 2) {
      EXPECT_EQ(at, 5 + static_cast<off_t>(staged.size()));
      EXPECT_EQ(host.copies.size(), 2u);
    }
    ::close(source_);
    source_ = -1;
  }
}

}  // namespace
}  // namespace talno::testing
