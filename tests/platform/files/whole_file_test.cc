// Whole files for the command-line tools: a named file read in pieces of
// at most 64 KiB whatever its size, anything but a regular file refused
// without waiting, a failing piece handler leaving no descriptor open; and
// a text written on after a write cut short, or the errno that stopped it.
#include "platform/files/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

namespace talno::testing {
namespace {

// The descriptors this process has open.
int OpenDescriptors() {
  int count = 0;
  DIR* folder = ::opendir("/proc/self/fd");
  while (folder != nullptr && ::readdir(folder) != nullptr) ++count;
  if (folder != nullptr) ::closedir(folder);
  return count;
}

// Bytes that show where a piece was cut or dropped.
std::string Numbered(size_t size) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ",";
  bytes.resize(size);
  return bytes;
}

TEST(ReadFileInPiecesTest, HandsEveryByteOverInPiecesOfAtMost64KiB) {
  TempFolder folder;
  for (const size_t size :
       {size_t{0}, size_t{1}, size_t{65536}, size_t{65537}, size_t{300000}}) {
    SCOPED_TRACE(size);
    const std::string bytes = Numbered(size);
    folder.Write("q.gift", bytes);
    std::string read;
    size_t largest = 0;
    int pieces = 0;
    EXPECT_EQ(ReadFileInPieces("q.gift",
                               [&](std::string_view piece) {
                                 read.append(piece);
                                 largest = std::max(largest, piece.size());
                                 ++pieces;
                               }),
              0);
    EXPECT_EQ(read, bytes);
    EXPECT_LE(largest, size_t{65536});
    EXPECT_EQ(pieces, static_cast<int>((size + 65535) / 65536));
  }
}

TEST(ReadFileInPiecesTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
  TempFolder folder;
  ASSERT_EQ(::mkdir("folder.gift", 0700), 0);
  ASSERT_EQ(::mkfifo("fifo.gift", 0600), 0);  // no writer: an open would wait
  const struct {
    const char* path;
    int answer;
  } cases[] = {
      {"missing.gift", ENOENT},         {"missing/q.gift", ENOENT},
      {"folder.gift", kNotRegularFile}, {"fifo.gift", kNotRegularFile},
      {"/dev/null", kNotRegularFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    int pieces = 0;
    EXPECT_EQ(ReadFileInPieces(c.path, [&](std::string_view) { ++pieces; }),
              c.answer);
    EXPECT_EQ(pieces, 0);
  }
}

TEST(ReadFileInPiecesTest, AThrowingHandlerLeavesTheFileClosed) {
  TempFolder folder;
  folder.Write("q.gift", Numbered(200000));
  const int before = OpenDescriptors();
  int pieces = 0;
  EXPECT_THROW(ReadFileInPieces("q.gift",
                                [&](std::string_view) {
                                  if (++pieces == 2) {
                                    throw std::runtime_error("refused");
                                  }
                                }),
               std::runtime_error);
  EXPECT_EQ(pieces, 2);
  EXPECT_EQ(OpenDescriptors(), before);
}

// A file size limit cuts the first write short; the rest is written on
// and meets the limit's error.
TEST(WriteWholeTest, GoesOnAfterAWriteCutShort) {
  TempFolder folder;
  const int fd = ::open("out.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 60;
  struct sigaction ignore {};
  struct sigaction was {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &was), 0);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int error = WriteWhole(fd, Numbered(100));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  ASSERT_EQ(::sigaction(SIGXFSZ, &was, nullptr), 0);
  ::close(fd);
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(folder.Read("out.txt"), Numbered(100).substr(0, 60));
}

TEST(WriteWholeTest, GivesTheErrnoOfTheFailedWrite) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(WriteWhole(full, "text"), ENOSPC);
  ::close(full);

  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  ::close(pipe_ends[0]);
  // With SIGPIPE ignored, a pipe whose reader has gone fails with EPIPE.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
  EXPECT_EQ(WriteWhole(pipe_ends[1], "text"), EPIPE);
  ASSERT_EQ(::sigaction(SIGPIPE, &before, nullptr), 0);
  ::close(pipe_ends[1]);
  EXPECT_EQ(WriteWhole(pipe_ends[1], "text"), EBADF);
  EXPECT_EQ(WriteWhole(pipe_ends[1], ""), 0);  // nothing to write, no call
}

}  // namespace
}  // namespace talno::testing
