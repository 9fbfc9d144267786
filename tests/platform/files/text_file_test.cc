/*
 * Drives TextFile against files in a temporary folder and compares the bytes left on disk, or the
 * text read back, with expected values. The usual path is to put starting bytes in the folder,
 * open with Create, Append or Reset, write or read, then look at the file after Flush or Close,
 * because written text stays in a buffer until then. Most tests run on the POSIX host; two
 * wrappers stand in where host calls must be counted or a write must fail. The parameterized
 * suites feed one test body a table of byte patterns around CR, LF and character 26.
 */
#include "platform/files/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "support/faulty_file_host.h"
#include "support/temp_folder.h"
#include "support/text_file_test.h"

namespace talno::testing {
namespace {

// Counts the reads that reach the host.
class CountingFileHost : public FileHost {
 public:
  // Calls go on to the real host with their arguments unchanged, so the files really change and
  // the counts describe true traffic.
  int Open(const std::string& path, int flags, int mode) override {
    return real_.Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    // Counts calls, not bytes, and before the outcome is known: a read that finds the end of the
    // file or fails counts too.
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
  int Stat(int fd, struct stat& param_info) override {
    return real_.Stat(fd, param_info);
  }
  int SetStatusFlags(int fd, int flags) override {
    return real_.SetStatusFlags(fd, flags);
  }
  int Lock(int fd, int operation) override { return real_.Lock(fd, operation); }

  int reads = 0;
  int writes = 0;

 private:
  // A reference to the host PosixFileHost() hands out; nothing is owned here.
  FileHost& real_ = PosixFileHost();
};

TEST_F(TextFileTest, CreateEmptiesAndWritesLinesEndedByCrLf) {
  folder_.Write("a.dat", "old content\r\n");
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Create();
  file.Write("T ");
  file.WriteLn("Is it?");
  file.WriteLn();
  file.Close();
  // "T " and "Is it?" join into one line because Write adds no line end; the bare WriteLn adds
  // just 0D 0A. None of the old content may remain.
  EXPECT_EQ(ToHex(folder_.Read("a.dat")),
            ToHex(Hex("54 20 49 73 20 69 74 3F 0D 0A 0D 0A")));
  EXPECT_FALSE(file.is_open());
}

TEST_F(TextFileTest, WritesAreHeldUntilFlushCloseOrAFullBuffer) {
  CountingFileHost host;
  TextFile file(host, io_, "a.dat");
  file.Create();
  file.WriteLn("one");
  // Create has already made the file, so an empty result here means the text is still held, not
  // that the file is missing.
  EXPECT_EQ(folder_.Read("a.dat"), "");
  file.Flush();
  EXPECT_EQ(folder_.Read("a.dat"), "one\r\n");
  // The text and its line end reach the host together, as one write of 5 bytes.
  EXPECT_EQ(host.writes, 1);

  // 100 000 bytes in one write: the first 64 KiB go out when the buffer is
  // full, the rest on Close.
  const std::string big(100000, 'x');
  file.Write(big);
  // The flush left the buffer empty, so exactly 65536 of the 100000 bytes have gone out behind the
  // 5 of "one\r\n"; the other 34464 wait for Close.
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
  // "kept" and "more" are gone: had Create not emptied the file, the first line would still be
  // "kept".
  EXPECT_EQ(file.ReadRestOfLine(), "new");
  file.SkipLine();
  EXPECT_TRUE(file.Eof());
  file.Close();
}

TEST_F(TextFileTest, DestructorWritesOutAndCloses) {
  {
    // The inner block ends the file's lifetime before the check, with no Close or Flush, so the
    // destructor alone has to write out the line.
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
    // Armed after Create and WriteLn, when the line is still in the buffer, so the fault meets the
    // write the destructor makes.
    host.Arm({.op = FileOp::kWrite, .error = ENOSPC});
  }
  // One injected fault proves that the write was tried. It may neither throw out of the destructor
  // nor leave a failure pending in io_, which outlives the file.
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

// Shared by the append and the open-line suites: the file's bytes before the test and the whole
// file expected after it.
struct EndMarkCase {
  const char* name;
  std::string before;
  std::string after;  // once "new\r\n" is appended
};
// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes,
// which hold control characters.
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

// Positions count back from the end. In FirstOfTwoMarksIsTheCut the marks stand 7, 2 and 1 bytes
// from the end, so the 107 bytes are cut to 100. With k200 behind it, a mark is 201 bytes from the
// end and stays as ordinary content.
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
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A fixture of its own keeps the two tables apart: a table runs against every TEST_P of its
// fixture, and the expected bytes here differ from a plain append.
class TextFileOpenLineTest : public TextFileTest,
                             public ::testing::WithParamInterface<EndMarkCase> {
};

// EndOpenLine after an append ends a last line left without its line end,
// so that the next line written stands on its own.
TEST_P(TextFileOpenLineTest, EndsALastLineLeftOpen) {
  folder_.Write("a.dat", GetParam().before);
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Append();
  // Has to come after Append, which settles where the file ends, and before the new line is
  // written.
  file.EndOpenLine();
  file.WriteLn("new");
  file.Close();
  EXPECT_EQ(ToHex(folder_.Read("a.dat")), ToHex(GetParam().after));
}

// In the two cases with 127 z, the mark is exactly 128 bytes from the end, so the byte that tells
// whether the line is open lies just outside that stretch. With "T a\r\n" the cut is at offset 5
// and the deciding byte at offset 4.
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
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TextFileTest, ReadCharGivesEveryCharacterThen26AndStays) {
  folder_.Write("a.dat", Hex("41 0D 0A 0A 42"));
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Reset();
  std::vector<int> read;
  read.reserve(7);
  for (int i = 0; i < 7; ++i) read.push_back(file.ReadChar());
  // The file holds five bytes and no 26: both final values come from reading past the end, and CR
  // and LF arrive as plain characters.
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
  // A line end does follow the mark, at offsets 4 and 5, but SkipLine may not go past the mark to
  // reach it.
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
  // ReadRestOfLine stops before the line end, so SkipLine has to follow it; without that step the
  // loop would never reach the end.
  while (!file.Eof()) {
    lines.push_back(file.ReadRestOfLine());
    file.SkipLine();
  }
  // After "c" the first CR ends the line alone, and the next CR LF gives the empty line. An LF not
  // directly behind a CR is text, which is why "d" has two in front and "e" one.
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b\nc", "", "\n\nd", "\ne"}));
}

TEST_F(TextFileTest, SkipLineWithoutReadingAndAtTheEnd) {
  folder_.Write("a.dat", "first line\rsecond\r\n");
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Reset();
  // Takes the "f", so SkipLine starts in the middle of a line.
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
  // Drops the 44 remaining b characters along with the line end.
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
    // Lines of 256 to 300 characters come back as their first 255, since SkipLine drops what
    // ReadRestOfLine left.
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
    // The same string serves all rounds, so this form must replace its content; text left from a
    // longer line would show in the comparison.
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
  // Starts at a value no good case expects, so a 0 must come from ReadInt itself.
  int16_t value = -1;
  EXPECT_EQ(FailureOf([&] { value = file.ReadInt(); }), c.failure);
  // After a failure neither the value nor the position is checked here.
  if (c.failure == 0) {
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(file.ReadRestOfLine(), c.rest);
  }
  EXPECT_FALSE(io_.Pending());
}

// -32768 is good while 32768 is not, so the range depends on the sign. The twenty nines exceed 64
// bits, so digits may not be summed up unchecked until they wrap. In "- 1" the blank ends the
// token, leaving a sign without digits.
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
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TextFileTest, ReadIntLeavesTheRestOfABadTokenConsumed) {
  folder_.Write("a.dat", "1x 7");
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Reset();
  EXPECT_EQ(FailureOf([&] { file.ReadInt(); }), 106);
  // The bad token was consumed up to the blank, "x" included, so this call starts at " 7".
  EXPECT_EQ(file.ReadInt(), 7);
}

TEST_F(TextFileTest, CutBackDropsWhatWasWrittenSinceTheNotedLength) {
  folder_.Write("a.dat", "T one\r\n");
  TextFile file(PosixFileHost(), io_, "a.dat");
  file.Append();
  // Noted before anything is written: the 7 bytes of "T one\r\n".
  const off_t before = file.WrittenLength();
  EXPECT_EQ(before, 7);
  file.WriteLn("F flushed");
  file.Flush();
  file.WriteLn("T held");
  // Counts the 11 bytes already flushed as well as the 8 still in the buffer.
  EXPECT_EQ(file.WrittenLength(), 7 + 11 + 8);
  // The cut must reach both places: the flushed line leaves the file and the held one the buffer.
  // The next write then lands at offset 7.
  EXPECT_TRUE(file.CutBack(before));
  file.WriteLn("F two");
  file.Close();
  EXPECT_EQ(folder_.Read("a.dat"), "T one\r\nF two\r\n");
}

// KeepLines cuts after the first N lines as SkipLine counts them, and only
// when something readable follows; it must agree across the 64 KiB blocks
// in which it reads.
TEST_F(TextFileTest, KeepLinesCutsAfterTheLinesAsTheReadersCountThem) {
  // With 65535 x the CR is byte 65536 and whatever follows opens the next block: an LF there still
  // belongs to the line and is kept, but the "n" of "next" is not.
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
    // Called on a file opened by Append, so a cut at a mark within the last 128 bytes has already
    // been made.
    file.KeepLines(c.lines);
    file.Close();
    const std::string after = folder_.Read("a.dat");
    // Sizes are compared first and the content as a plain truth value, so a mismatch prints a
    // number and 40 bytes rather than a whole 64 KiB block.
    EXPECT_EQ(after.size(), c.after.size());
    EXPECT_TRUE(after == c.after) << ToHex(after.substr(0, 40));
  }
}

}  // namespace
}  // namespace talno::testing
