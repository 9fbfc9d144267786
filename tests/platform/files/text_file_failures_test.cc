// A text file when things go wrong: a failure pending, an operation outside
// the file's mode, a missing file, each host call failing, a FIFO, a device
// or a folder in a file's place, and a lock that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <tuple>

#include "platform/files/text_file.h"
#include "support/faulty_file_host.h"
#include "support/temp_folder.h"
#include "support/text_file_test.h"

namespace talno::testing {
namespace {

TEST_F(TextFileTest, WhileAFailureIsPendingReadsAndWritesDoNothing) {
  folder_.Write("r.dat", "AB");
  TextFile reader(PosixFileHost(), io_, "r.dat");
  TextFile writer(PosixFileHost(), io_, "w.dat");
  reader.Reset();
  writer.Create();

  io_.Fail(kInvalidNumericFormat);  // left by some other operation
  EXPECT_EQ(FailureOf([&] { writer.WriteLn("lost"); }), 106);
  io_.Fail(kInvalidNumericFormat);
  EXPECT_EQ(FailureOf([&] { reader.ReadChar(); }), 106);
  io_.Fail(kInvalidNumericFormat);
  EXPECT_EQ(FailureOf([&] { reader.SkipLine(); }), 106);

  EXPECT_EQ(reader.ReadChar(), 'A');  // nothing was consumed
  writer.Close();
  EXPECT_EQ(folder_.Read("w.dat"), "");
}

TEST_F(TextFileTest, UsingAFileOutsideItsModeIsAFailure) {
  folder_.Write("a.dat", "x");
  TextFile file(PosixFileHost(), io_, "a.dat");
  EXPECT_EQ(FailureOf([&] { file.Write("x"); }), 103);
  EXPECT_EQ(FailureOf([&] { file.ReadChar(); }), 103);
  file.Reset();
  EXPECT_EQ(FailureOf([&] { file.Write("x"); }), 105);
  file.Create();
  EXPECT_EQ(FailureOf([&] { file.ReadRestOfLine(); }), 104);
  EXPECT_EQ(FailureOf([&] { file.Eof(); }), 104);
  file.Close();
  EXPECT_EQ(FailureOf([&] { file.Close(); }), 0);  // closing twice is harmless
}

TEST_F(TextFileTest, OpeningAMissingFileFailsWithFileNotFound) {
  TextFile file(PosixFileHost(), io_, "missing.dat");
  EXPECT_EQ(FailureOf([&] { file.Reset(); }), 2);
  EXPECT_EQ(FailureOf([&] { file.Append(); }), 2);
  EXPECT_FALSE(folder_.Exists("missing.dat"));
}

TEST_F(TextFileTest, TestedOpensLeaveTheStatusAlone) {
  TextFile file(PosixFileHost(), io_, "missing.dat");
  EXPECT_FALSE(file.TryReset());
  EXPECT_FALSE(file.TryAppend());
  EXPECT_FALSE(io_.Pending());
  EXPECT_FALSE(folder_.Exists("missing.dat"));

  folder_.Write("there.dat", Hex("41 1A"));
  TextFile there(PosixFileHost(), io_, "there.dat");
  ASSERT_TRUE(there.TryReset());
  EXPECT_EQ(there.ReadChar(), 'A');
  ASSERT_TRUE(there.TryAppend());  // cuts at the mark as Append does
  there.WriteLn("B");
  there.Close();
  EXPECT_EQ(folder_.Read("there.dat"), "AB\r\n");
}

// Only a missing file may lead the caller to create the bank anew; any other
// failure ends the program and leaves the file as it was.
TEST_F(TextFileTest, TryAppendFailsCheckedUnlessTheFileIsMissing) {
  const struct {
    int error;
    int code;
  } cases[] = {{EACCES, 5}, {EMFILE, 4}, {EROFS, 150}, {EIO, 101}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    folder_.Write("tfquest.dat", "T kept\r\n");
    FaultyFileHost host({.op = FileOp::kOpen, .error = c.error});
    TextFile file(host, io_, "tfquest.dat");
    EXPECT_EQ(FailureOf([&] { file.TryAppend(); }), c.code);
    EXPECT_EQ(host.injected(), 1);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(folder_.Read("tfquest.dat"), "T kept\r\n");
  }
}

struct FaultCase {
  const char* name;
  FileFault fault;
  int code;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class TextFileHostFailureTest
    : public TextFileTest,
      public ::testing::WithParamInterface<FaultCase> {};

// Each operation meets the host call that the fault breaks; the file goes
// through create, write, flush, sync, close, reset, read and append.
TEST_P(TextFileHostFailureTest, SetsTheCodeForTheErrnoAndIsChecked) {
  folder_.Write("a.dat", "");
  FaultyFileHost host(GetParam().fault);
  TextFile file(host, io_, "a.dat");
  const int code = FailureOf([&] {
    file.Create();
    file.WriteLn("line");
    file.Flush();
    file.Sync();
    file.Close();
    file.Reset();
    file.ReadChar();
    file.Append();
    file.Close();
  });
  EXPECT_EQ(code, GetParam().code);
  EXPECT_EQ(host.injected(), 1);
  EXPECT_FALSE(io_.Pending());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileHostFailureTest,
    ::testing::Values(
        FaultCase{"CreateDenied", {.op = FileOp::kOpen, .error = EACCES}, 5},
        FaultCase{
            "CreateReadOnlyDisk", {.op = FileOp::kOpen, .error = EROFS}, 150},
        FaultCase{"ResetTooManyFiles",
                  {.op = FileOp::kOpen, .error = EMFILE, .after = 1},
                  4},
        FaultCase{"AppendDenied",
                  {.op = FileOp::kOpen, .error = EACCES, .after = 2},
                  5},
        FaultCase{"FlushNoSpace", {.op = FileOp::kWrite, .error = ENOSPC}, 101},
        FaultCase{"FlushReadOnly", {.op = FileOp::kWrite, .error = EROFS}, 150},
        FaultCase{"SyncFails", {.op = FileOp::kSync, .error = EIO}, 101},
        FaultCase{"CloseAfterWritingFails",
                  {.op = FileOp::kClose, .error = ENOSPC},
                  101},
        FaultCase{"ReadFails", {.op = FileOp::kRead, .error = EIO}, 100},
        FaultCase{"AppendTailReadFails",
                  {.op = FileOp::kRead, .error = EIO, .after = 1},
                  100}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TextFileTest, AFailedFlushDropsWhatItHeld) {
  FaultyFileHost host;
  TextFile file(host, io_, "a.dat");
  file.Create();
  file.WriteLn("one");
  host.Arm({.op = FileOp::kWrite, .error = ENOSPC});
  EXPECT_EQ(FailureOf([&] { file.Flush(); }), 101);
  host.Disarm();
  file.WriteLn("two");
  file.Close();
  EXPECT_EQ(folder_.Read("a.dat"), "two\r\n");
}

// A FIFO, a device or a folder where a file should be: every way of opening
// refuses it at once with "file access denied" (a FIFO would otherwise block
// the open, and a device or a folder would be read for ever or fail
// obscurely), and leaves nothing open.
enum class NotAFile { kFifo, kFifoWithAReader, kDevZero, kFolder };
enum class OpenKind {
  kReset,
  kTryReset,
  kAppend,
  kTryAppend,
  kCreate,
  kCreateDurable
};

class TextFileNotRegularTest
    : public TextFileTest,
      public ::testing::WithParamInterface<std::tuple<NotAFile, OpenKind>> {};

TEST_P(TextFileNotRegularTest, IsRefusedAtOnceAsAccessDenied) {
  const auto [what, how] = GetParam();
  int reader = -1;
  switch (what) {
    case NotAFile::kFifo:
      ASSERT_EQ(::mkfifo("bank.dat", 0600), 0);
      break;
    case NotAFile::kFifoWithAReader:
      ASSERT_EQ(::mkfifo("bank.dat", 0600), 0);
      reader = ::open("bank.dat", O_RDONLY | O_NONBLOCK);
      ASSERT_GE(reader, 0);
      break;
    case NotAFile::kDevZero:
      ASSERT_EQ(::symlink("/dev/zero", "bank.dat"), 0);
      break;
    case NotAFile::kFolder:
      ASSERT_EQ(::mkdir("bank.dat", 0700), 0);
      break;
  }
  TextFile file(PosixFileHost(), io_, "bank.dat");
  const int code = FailureOf([&, how = how] {
    switch (how) {
      case OpenKind::kReset:
        return file.Reset();
      case OpenKind::kTryReset:
        file.TryReset();
        return Check(io_);
      case OpenKind::kAppend:
        return file.Append();
      case OpenKind::kTryAppend:
        file.TryAppend();
        return;
      case OpenKind::kCreate:
        return file.Create();
      case OpenKind::kCreateDurable:
        return file.CreateDurable();
    }
  });
  if (reader >= 0) ::close(reader);
  EXPECT_EQ(code, 5);
  EXPECT_FALSE(file.is_open());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileNotRegularTest,
    ::testing::Combine(
        ::testing::Values(NotAFile::kFifo, NotAFile::kFifoWithAReader,
                          NotAFile::kDevZero, NotAFile::kFolder),
        ::testing::Values(OpenKind::kReset, OpenKind::kTryReset,
                          OpenKind::kAppend, OpenKind::kTryAppend,
                          OpenKind::kCreate, OpenKind::kCreateDurable)));

}  // namespace
}  // namespace talno::testing
