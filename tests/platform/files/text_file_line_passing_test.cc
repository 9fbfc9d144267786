// The one-pass line skips of the text-file service against the plain reads
// they stand for: SkipLines against SkipLine, PassLines against rounds of
// Eof, ReadChar and SkipLine, on files made to break a scan: lines that begin
// with a CR or an LF, a CR without its LF, a CR as the last byte of a 64 KiB
// read, character 26 mid-line and at a line start, and long runs of short
// lines that the block counts pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/file_host.h"
#include "platform/files/text_file.h"
#include "platform/io_status.h"
#include "support/temp_folder.h"

namespace talno::testing {
namespace {

constexpr size_t kReadSize = size_t{64} * 1024;  // the service's buffer

// Lines of irregular lengths from a fixed seed, with every kind of line end
// and line start mixed in.
std::string Lines(uint32_t seed, size_t size) {
  std::string bytes;
  while (bytes.size() < size) {
    seed = seed * 1103515245 + 12345;
    const uint32_t pick = (seed >> 16) % 100;
    if (pick < 3) {
      bytes += '\r';  // a CR alone: a line end without its LF
    } else if (pick < 6) {
      bytes += "\r\n\r";  // the next line begins with a CR
    } else if (pick < 8) {
      bytes += "\r\r\n";
    } else if (pick < 10) {
      bytes += "\n";  // an LF alone is no line end
    } else {
      bytes += std::string(1 + (seed >> 8) % 40,
                           static_cast<char>('a' + pick % 26)) +
               "\r\n";
    }
  }
  return bytes;
}

// Where a reader stands: the next bytes as ReadChar gives them.
std::string NextBytes(TextFile& file) {
  std::string next;
  for (int i = 0; i < 24; ++i) next += static_cast<char>(file.ReadChar());
  return next;
}

struct Passed {
  int64_t count;
  std::string next;
  bool operator==(const Passed&) const = default;
};

Passed PassByPlainReads(const std::string& name, int64_t lines, bool rounds) {
  IoStatus io;
  TextFile file(PosixFileHost(), io, name);
  file.Reset();
  int64_t count = 0;
  for (int64_t k = 0; k < lines; ++k) {
    if (rounds) {
      if (file.Eof()) break;
      file.ReadChar();
      file.SkipLine();
      ++count;
    } else {
      file.SkipLine();  // its count is checked against LineEndsWithin
    }
  }
  return {count, NextBytes(file)};
}

Passed PassAtOnce(const std::string& name, int64_t lines, bool rounds) {
  IoStatus io;
  TextFile file(PosixFileHost(), io, name);
  file.Reset();
  const int64_t count = rounds ? file.PassLines(lines) : file.SkipLines(lines);
  return {rounds ? count : 0, NextBytes(file)};
}

// The line ends SkipLine passes from the start in `lines` calls, counted on
// the bytes: each call passes the next CR before the end mark, if any.
int64_t LineEndsWithin(const std::string& bytes, int64_t lines) {
  const std::string readable = bytes.substr(0, bytes.find('\x1a'));
  int64_t ended = 0;
  size_t at = 0;
  for (int64_t k = 0; k < lines; ++k) {
    const size_t cr = readable.find('\r', at);
    if (cr == std::string::npos) break;
    ++ended;
    at =
        cr + 1 + (cr + 1 < readable.size() && readable[cr + 1] == '\n' ? 1 : 0);
  }
  return ended;
}

struct FileCase {
  const char* name;
  std::string bytes;
};

std::vector<FileCase> Files() {
  std::vector<FileCase> files = {
      {"MixedLines", Lines(1, 3 * kReadSize + 777)},
      {"ShortLinesOnly", std::string(200000, '\r')},
      {"CrLfOnly",
       [] {
         std::string s;
         for (int i = 0; i < 70000; ++i) s += "\r\n";
         return s;
       }()},
  };
  // A CR as the last byte of the first read, its LF in the second, and the
  // next line beginning with a CR.
  std::string split(kReadSize - 1, 'x');
  split += "\r\n\rtail\r\n";
  files.push_back({"CrLastInARead", split + Lines(2, 5000)});
  // A line that begins with a CR right after a block of 256 bytes that the
  // skips count whole (the first block starts after the first line): its
  // line end, alone or with its LF, ends the block.
  for (const char* across : {"\r\n\r", "\r\r"}) {
    std::string block = "ab\r\n";
    while (block.size() + 9 < 4 + 255) block += "xxxxxxx\r\n";
    block.resize(4 + 255, 'x');
    files.push_back(
        {across[1] == '\n' ? "CrLfCrAcrossABlock" : "CrCrAcrossABlock",
         block + across + "tail\r\n" + Lines(4, 3000)});
  }
  // Character 26 inside a line, and at a line start, far into the file.
  std::string marked = Lines(3, 2 * kReadSize);
  files.push_back({"EndMarkMidLine", marked + "abc\x1a"
                                              "def\r\nmore\r\n"});
  files.push_back({"EndMarkAtLineStart", marked + "abc\r\n\x1a"
                                                  "def\r\n"});
  files.push_back({"NoLineEndAtTheEnd", marked + "no line end"});
  return files;
}

class LinePassingTest : public ::testing::TestWithParam<FileCase> {
 protected:
  TempFolder folder_;
};

TEST_P(LinePassingTest, PassLinesStandsWhereTheRoundsOfPlainReadsStand) {
  folder_.Write("lines.dat", GetParam().bytes);
  for (int64_t lines :
       {0, 1, 2, 3, 17, 255, 256, 1000, 4099, 20000, 65536, 200001}) {
    SCOPED_TRACE(::testing::Message() << lines << " lines");
    EXPECT_EQ(PassAtOnce("lines.dat", lines, true),
              PassByPlainReads("lines.dat", lines, true));
  }
}

TEST_P(LinePassingTest, SkipLinesStandsWhereSkipLineCallsStand) {
  folder_.Write("lines.dat", GetParam().bytes);
  for (int64_t lines :
       {0, 1, 2, 3, 17, 255, 256, 1000, 4099, 20000, 65536, 200001}) {
    SCOPED_TRACE(::testing::Message() << lines << " lines");
    EXPECT_EQ(PassAtOnce("lines.dat", lines, false),
              PassByPlainReads("lines.dat", lines, false));
    IoStatus io;
    TextFile file(PosixFileHost(), io, "lines.dat");
    file.Reset();
    EXPECT_EQ(file.SkipLines(lines), LineEndsWithin(GetParam().bytes, lines));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LinePassingTest, ::testing::ValuesIn(Files()),
                         [](const auto& param_info) {
                           return param_info.param.name;
                         });

}  // namespace
}  // namespace talno::testing
