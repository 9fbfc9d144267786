#include "platform/files/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/faulty_file_host.h"
#include "support/temp_folder.h"

namespace talno::testing {
namespace {

// Counts the reads that reach the host.
class CountingFileHost : public FileHost {
 public:
  int Open(const std::string& path, int flags, int mode) override {
    return real_.Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    ++reads;
    return real_.Read(fd, buffer, size);
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    ++writes;
    return real_.Write(fd, buffer, size);
  }
  off_t Seek(int fd, off_t offset, int whence) override {
    return real_.Seek(fd, offset, whence);
  }
  int Truncate(int fd, off_t length) override {
    return real_.Truncate(fd, length);
  }
  int Sync(int fd) override { return real_.Sync(fd); }
  int SyncFolder(int fd) override { return real_.SyncFolder(fd); }
  int Close(int fd) override { return real_.Close(fd); }
  int Stat(int fd, struct stat& info) override { return real_.Stat(fd, info); }
  int SetStatusFlags(int fd, int flags) override {
    return real_.SetStatusFlags(fd, flags);
  }
  int Lock(int fd, int operation) override { return real_.Lock(fd, operation); }

  int reads = 0;
  int writes = 0;

 private:
  FileHost& real_ = PosixFileHost();
};

class TextFileTest : public ::testing::Test {
 protected:
  // The number a checked operation ended with, or 0 when it did not throw.
  template <typename Operation>
  static int FailureOf(Operation operation) {
    try {
      operation();
    } catch (const RuntimeError& error) {
      return error.code();
    }
    return 0;
  }

  TempFolder folder_;
  IoStatus io_;
};

TEST_F(TextFileTest, CreateEmptiesAndWritesLinesEndedByCrLf) {
  folder_.Write("a.dat", "old content\r\n");
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Create();
  file.Write("T ");
  file.WriteLn("Is it?");
  file.WriteLn();
  file.Close();
  EXPECT_EQ(ToHex(folder_.Read("a.dat")),
            ToHex(Hex("54 20 49 73 20 69 74 3F 0D 0A 0D 0A")));
  EXPECT_FALSE(file.is_open());
}

TEST_F(TextFileTest, WritesAreHeldUntilFlushCloseOrAFullBuffer) {
  CountingFileHost host;
  TextFile file(host, io_, "a.dat");
  file.Create();
  file.WriteLn("one");
  EXPECT_EQ(folder_.Read("a.dat"), "");
  file.Flush();
  EXPECT_EQ(folder_.Read("a.dat"), "one\r\n");
  EXPECT_EQ(host.writes, 1);

  // 100 000 bytes in one write: the first 64 KiB go out when the buffer is
  // full, the rest on Close.
  const std::string big(100000, 'x');
  file.Write(big);
  EXPECT_EQ(folder_.Read("a.dat").size(), 5u + 65536u);
  file.Close();
  EXPECT_EQ(folder_.Read("a.dat"), "one\r\n" + big);
}

TEST_F(TextFileTest, OpeningAnOpenFileClosesItFirst) {
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Create();
  file.WriteLn("kept");
  file.Reset();  // writes out "kept" before reading
  EXPECT_EQ(file.ReadRestOfLine(), "kept");
  file.Append();
  file.WriteLn("more");
  file.Create();  // writes out "more", then empties the file
  file.WriteLn("new");
  file.Reset();
  EXPECT_EQ(file.ReadRestOfLine(), "new");
  file.SkipLine();
  EXPECT_TRUE(file.Eof());
  file.Close();
}

TEST_F(TextFileTest, DestructorWritesOutAndCloses) {
  {
    TextFile file(PosixFileHost(), io_, "a.dat");
    file.Create();
    file.WriteLn("pending");
  }
  EXPECT_EQ(folder_.Read("a.dat"), "pending\r\n");
}

TEST_F(TextFileTest, DestructorIgnoresAFailingHost) {
  FaultyFileHost host;
  {
    TextFile file(host, io_, "a.dat");
    file.Create();
    file.WriteLn("lost");
    host.Arm({.op = FileOp::kWrite, .error = ENOSPC});
  }
  EXPECT_EQ(host.injected(), 1);
  EXPECT_FALSE(io_.Pending());
  EXPECT_EQ(folder_.Read("a.dat"), "");
}

TEST_F(TextFileTest, AppendWritesAfterTheEnd) {
  folder_.Write("a.dat", "T one\r\n");
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Append();
  file.WriteLn("F two");
  file.Close();
  EXPECT_EQ(folder_.Read("a.dat"), "T one\r\nF two\r\n");
}

struct EndMarkCase {
  const char* name;
  std::string before;
  std::string after;  // once "new\r\n" is appended
};
void PrintTo(const EndMarkCase& c, std::ostream* out) { *out << c.name; }

class TextFileAppendTest : public TextFileTest,
                           public ::testing::WithParamInterface<EndMarkCase> {};

TEST_P(TextFileAppendTest, CutsAtTheFirstMarkWithinTheLast128Bytes) {
  folder_.Write("a.dat", GetParam().before);
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Append();
  file.WriteLn("new");
  file.Close();
  EXPECT_EQ(ToHex(folder_.Read("a.dat")), ToHex(GetParam().after));
}

const std::string k200(200, 'x');
const std::string k100(100, 'y');

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileAppendTest,
    ::testing::Values(
        EndMarkCase{"MarkAtTheEnd", Hex("54 20 61 0D 0A 1A"),
                    Hex("54 20 61 0D 0A 6E 65 77 0D 0A")},
        EndMarkCase{"FirstOfTwoMarksIsTheCut",
                    k100 + Hex("1A") + "tail" + Hex("1A 1A"), k100 + "new\r\n"},
        EndMarkCase{"MarkBeyondTheLast128BytesStays", "ab" + Hex("1A") + k200,
                    "ab" + Hex("1A") + k200 + "new\r\n"},
        // The mark 129 bytes from the end is out of reach; the one 5 bytes
        // from the end is the first within reach.
        EndMarkCase{"OnlyMarksWithinReachCount",
                    Hex("1A") + std::string(123, 'z') + Hex("1A") + "abcd",
                    Hex("1A") + std::string(123, 'z') + "new\r\n"},
        EndMarkCase{"EmptyFile", "", "new\r\n"},
        EndMarkCase{"NoMark", "T a\r\n", "T a\r\nnew\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class TextFileOpenLineTest : public TextFileTest,
                             public ::testing::WithParamInterface<EndMarkCase> {
};

// EndOpenLine after an append ends a last line left without its line end,
// so that the next line written stands on its own.
TEST_P(TextFileOpenLineTest, EndsALastLineLeftOpen) {
  folder_.Write("a.dat", GetParam().before);
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Append();
  file.EndOpenLine();
  file.WriteLn("new");
  file.Close();
  EXPECT_EQ(ToHex(folder_.Read("a.dat")), ToHex(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileOpenLineTest,
    ::testing::Values(
        EndMarkCase{"LineEndPresent", "T a\r\n", "T a\r\nnew\r\n"},
        EndMarkCase{"NoLineEnd", "T a\r\nT b", "T a\r\nT b\r\nnew\r\n"},
        EndMarkCase{"CarriageReturnAloneEndsTheLine", "T a\r", "T a\rnew\r\n"},
        EndMarkCase{"LineFeedAloneDoesNot", "T a\n", "T a\n\r\nnew\r\n"},
        EndMarkCase{"SingleLineFeed", "\n", "\n\r\nnew\r\n"},
        EndMarkCase{"EmptyFile", "", "new\r\n"},
        EndMarkCase{"OpenLineBeforeTheMark", "T a\r\nT b" + Hex("1A"),
                    "T a\r\nT b\r\nnew\r\n"},
        EndMarkCase{"LineEndRightBeforeAMarkAtTheStartOfTheLast128",
                    "T a\r\n" + Hex("1A") + std::string(127, 'z'),
                    "T a\r\nnew\r\n"},
        EndMarkCase{"OpenLineBeforeAMarkAtTheStartOfTheLast128",
                    "T a" + Hex("1A") + std::string(127, 'z'),
                    "T a\r\nnew\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFileTest, ReadCharGivesEveryCharacterThen26AndStays) {
  folder_.Write("a.dat", Hex("41 0D 0A 0A 42"));
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Reset();
  std::vector<int> read;
  read.reserve(7);
  for (int i = 0; i < 7; ++i) read.push_back(file.ReadChar());
  EXPECT_EQ(read, (std::vector<int>{0x41, 13, 10, 10, 0x42, 26, 26}));
  EXPECT_TRUE(file.Eof());
  file.Close();
}

TEST_F(TextFileTest, Character26EndsWhatCanBeRead) {
  folder_.Write("a.dat", Hex("41 42 1A 43 0D 0A 44"));
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Reset();
  EXPECT_FALSE(file.Eof());
  EXPECT_EQ(file.ReadRestOfLine(), "AB");
  EXPECT_TRUE(file.Eof());
  EXPECT_EQ(file.ReadChar(), 26);
  EXPECT_EQ(file.ReadChar(), 26);  // the position stays at the mark
  file.SkipLine();
  EXPECT_EQ(file.ReadRestOfLine(), "");
  EXPECT_EQ(file.ReadInt(), 0);
  EXPECT_TRUE(file.Eof());
  EXPECT_FALSE(io_.Pending());
}

TEST_F(TextFileTest, LinesEndAtCrWithOneLfBelongingToIt) {
  // "a" CR LF, "b" LF "c" CR, CR LF (an empty line), LF LF "d" CR LF LF "e"
  folder_.Write("a.dat",
                Hex("61 0D 0A 62 0A 63 0D 0D 0A 0A 0A 64 0D 0A 0A 65"));
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Reset();
  std::vector<std::string> lines;
  while (!file.Eof()) {
    lines.push_back(file.ReadRestOfLine());
    file.SkipLine();
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b\nc", "", "\n\nd", "\ne"}));
}

TEST_F(TextFileTest, SkipLineWithoutReadingAndAtTheEnd) {
  folder_.Write("a.dat", "first line\rsecond\r\n");
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Reset();
  file.ReadChar();
  file.SkipLine();  // a CR without LF ends the line too
  EXPECT_EQ(file.ReadRestOfLine(), "second");
  file.SkipLine();
  file.SkipLine();  // at the end: nothing to skip
  EXPECT_TRUE(file.Eof());
  EXPECT_FALSE(io_.Pending());
}

TEST_F(TextFileTest, ReadRestOfLineStopsAfter255Characters) {
  const std::string long_line = std::string(255, 'a') + std::string(45, 'b');
  folder_.Write("a.dat", long_line + "\r\nnext\r\n");
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Reset();
  EXPECT_EQ(file.ReadRestOfLine(), std::string(255, 'a'));
  EXPECT_EQ(file.ReadChar(), 'b');  // the rest is still there
  file.SkipLine();
  EXPECT_EQ(file.ReadRestOfLine(), "next");
}

TEST_F(TextFileTest, LinesAcrossBufferBoundariesReadWhole) {
  // Lines of 1 to 300 characters, repeated past several 64 KiB buffers, and
  // one line longer than a whole buffer.
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; bytes.size() < 300000; ++i) {
    std::string line(1 + i % 300, static_cast<char>('a' + i % 26));
    bytes += line + "\r\n";
    expected.push_back(line.substr(0, 255));
    if (i == 700) {
      bytes += std::string(70000, 'L') + "\r\n";
      expected.emplace_back(255, 'L');
    }
  }
  folder_.Write("a.dat", bytes);
  CountingFileHost host;
  TextFile file(host, io_, "a.dat");
  file.Reset();
  std::vector<std::string> lines;
  std::string line;
  while (!file.Eof()) {
    file.ReadRestOfLine(line);
    file.SkipLine();
    lines.push_back(line);
  }
  EXPECT_EQ(lines, expected);
  // Read through the buffer, not a call per line or character.
  EXPECT_LE(host.reads, static_cast<int>(bytes.size() / 65536 + 2));
}

struct IntCase {
  const char* name;
  std::string bytes;
  int16_t value;
  int failure;       // 0, or the number the read ends with
  std::string rest;  // what is left to read after a good number
};
void PrintTo(const IntCase& c, std::ostream* out) { *out << c.name; }

class TextFileReadIntTest : public TextFileTest,
                            public ::testing::WithParamInterface<IntCase> {};

TEST_P(TextFileReadIntTest, ReadsAnOptionalSignAndDigits) {
  const IntCase& c = GetParam();
  folder_.Write("a.dat", c.bytes);
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Reset();
  int16_t value = -1;
  EXPECT_EQ(FailureOf([&] { value = file.ReadInt(); }), c.failure);
  if (c.failure == 0) {
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(file.ReadRestOfLine(), c.rest);
  }
  EXPECT_FALSE(io_.Pending());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileReadIntTest,
    ::testing::Values(
        IntCase{"CountOfAQuestionLine", "3 a text", 3, 0, " a text"},
        IntCase{"SkipsBlanksAndLineEnds", Hex("20 09 0D 0A 0D 0A 34 32 0D 0A"),
                42, 0, ""},
        IntCase{"Plus", "+5", 5, 0, ""}, IntCase{"Minus", "-3 x", -3, 0, " x"},
        IntCase{"Largest", "32767", 32767, 0, ""},
        IntCase{"Smallest", "-32768", -32768, 0, ""},
        IntCase{"EndsAtCharacter26", Hex("31 32 1A 33"), 12, 0, ""},
        IntCase{"EmptyFileGivesZero", "", 0, 0, ""},
        IntCase{"OnlyBlanksGiveZero", "  \r\n ", 0, 0, ""},
        IntCase{"LettersAfterDigits", "12abc", 0, 106, ""},
        IntCase{"SignAlone", "- 1", 0, 106, ""},
        IntCase{"HexIsNotANumberInFiles", "$1F", 0, 106, ""},
        IntCase{"AboveTheRange", "32768", 0, 106, ""},
        IntCase{"BelowTheRange", "-32769", 0, 106, ""},
        IntCase{"FarAboveTheRange", "99999999999999999999", 0, 106, ""},
        IntCase{"LetterFirst", "a 3", 0, 106, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFileTest, ReadIntLeavesTheRestOfABadTokenConsumed) {
  folder_.Write("a.dat", "1x 7");
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Reset();
  EXPECT_EQ(FailureOf([&] { file.ReadInt(); }), 106);
  EXPECT_EQ(file.ReadInt(), 7);
}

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
    [](const auto& info) { return std::string(info.param.name); });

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

TEST_F(TextFileTest, CutBackDropsWhatWasWrittenSinceTheNotedLength) {
  folder_.Write("a.dat", "T one\r\n");
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Append();
  const off_t before = file.WrittenLength();
  EXPECT_EQ(before, 7);
  file.WriteLn("F flushed");
  file.Flush();
  file.WriteLn("T held");
  EXPECT_EQ(file.WrittenLength(), 7 + 11 + 8);
  EXPECT_TRUE(file.CutBack(before));
  file.WriteLn("F two");
  file.Close();
  EXPECT_EQ(folder_.Read("a.dat"), "T one\r\nF two\r\n");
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
        return file.CreateDurable(TextFile::Hold::kLock);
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

// KeepLines cuts after the first N lines as SkipLine counts them, and only
// when something readable follows; it must agree across the 64 KiB blocks
// in which it reads.
TEST_F(TextFileTest, KeepLinesCutsAfterTheLinesAsTheReadersCountThem) {
  const std::string block_long(65535, 'x');  // the CR ends a block
  const struct {
    std::string before;
    int64_t lines;
    std::string after;
  } cases[] = {
      {"a\r\nb\r\nc\r\n", 2, "a\r\nb\r\n"},
      {"a\r\nb\r\nc", 2, "a\r\nb\r\n"},
      {"a\r\nb\r\n", 2, "a\r\nb\r\n"},
      {"a\r\nb", 2, "a\r\nb"},
      {"a\r\nb\r\n", 0, ""},
      {"", 0, ""},
      {"a\rb\r\nc", 1, "a\r"},
      {"a\r\r\nc", 1, "a\r"},
      {"a\nb\r\nc\r\n", 1, "a\nb\r\n"},
      // Nothing readable after the line: a mark beyond the last 128 bytes
      // (Append cuts at one within them).
      {"a\r\n" + Hex("1A") + std::string(200, 'b'), 1,
       "a\r\n" + Hex("1A") + std::string(200, 'b')},
      {block_long + "\r\n" + "next\r\n", 1, block_long + "\r\n"},
      {block_long + "\rnext\r\n", 1, block_long + "\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToHex(c.before.substr(0, 16)) + " keep " +
                 std::to_string(c.lines));
    folder_.Write("a.dat", c.before);
    TextFile file(PosixFileHost(), io_, "a.dat");
    file.Append();
    file.KeepLines(c.lines);
    file.Close();
    const std::string after = folder_.Read("a.dat");
    EXPECT_EQ(after.size(), c.after.size());
    EXPECT_TRUE(after == c.after) << ToHex(after.substr(0, 40));
  }
}

// A file system without locks still lets one program save; any other lock
// failure is checked.
TEST_F(TextFileTest, LockFailsCheckedUnlessTheFileSystemHasNoLocks) {
  const struct {
    int error;
    int code;
  } cases[] = {{ENOLCK, 0}, {EOPNOTSUPP, 0}, {EBADF, 101}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    FaultyFileHost host;
    TextFile file(host, io_, "a.dat");
    file.Create();
    host.Arm({.op = FileOp::kLock, .error = c.error});
    EXPECT_EQ(FailureOf([&] { file.Lock(); }), c.code);
    EXPECT_EQ(host.injected(), 1);
    host.Disarm();
    file.Close();
  }
}

}  // namespace
}  // namespace talno::testing
