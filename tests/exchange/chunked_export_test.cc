// An export cut into chunks written on worker threads gives what the export
// of one question at a time gives: the same bytes, the same left-out lines
// in the same order, at every chunk size, worker and slot count, with the
// chunks written out by the reading thread or a writer thread, in every
// format and kind; a write failure, at the first write or in the middle,
// stays in the output's error; a bank smaller than a chunk starts no
// thread.
#include "exchange/chunked_export.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "exchange/exchange_report.h"
#include "exchange/format_table.h"
#include "support/exchange_test.h"

namespace talno::testing {
namespace {

// Questions left out first, one of each reason, between questions that are
// written: answers that are not T or F or name no choice, choice counts the
// bank cannot hold, control codes in a text and in a choice, texts GIFT
// would misread; and texts with the formats' special characters and code
// page 437 letters.
const std::array<std::string, 5> kLeftOutBank = {
    "X Not T or F\r\n"
    "T A form\x0c feed\r\n"
    "T Sun {x} = ~ #: \\ \"q\", ok\r\n"
    "F Caf\x82 \x9b\xe1\r\n"
    "Q Again not\r\n"
    "T [html] marked\r\n"
    "F %50% half\r\n",
    "3 d Beyond the choices\r\n"
    "7 a Seven\r\n"
    "3 a Choice\r\n"
    "4 b Four {=~}\r\n"
    "2 a Two\r\n"
    "5 e Five \x85\r\n"
    "3 c Line\r\n"
    "3 a  blank first\r\n",
    "1\r\n2\r\n3\r\n"
    "1\r\nline\x01"
    "feed\r\n3\r\n"
    "x\r\n,y\r\n\"z\"\r\n"
    "a\r\nb\r\n[c]\r\n",
    "=\r\n~\r\n#\r\n\\\r\n", "\x82\r\n\x9b\r\n\xe1\r\nd\r\ne\r\n"};

// 700 questions of each kind, every choice count, some left out
// (the first ones among them), some escaped and converted.
std::array<std::string, 5> LongBank() {
  std::array<std::string, 5> bank;
  for (int code = 1; code <= 700; ++code) {
    const std::string n = std::to_string(code);
    std::string text = "Statement " + n;
    if (code % 5 == 0) text += " {with} \"marks\", caf\x82";
    const char answer = code <= 3 || code % 7 == 0 ? 'X' : "TF"[code % 2];
    bank[0] += std::string(1, answer) + " " + text + "\r\n";
    const int count = 3 + code % 3;
    const char right = static_cast<char>('a' + code % count);
    bank[1] += std::to_string(count) + " " + right + " Question " + n + "\r\n";
    for (int i = 0; i < count; ++i) {
      const bool control = code <= 2 || code % 11 == 0;
      const char letter = static_cast<char>('a' + i);
      bank[count - 1] += "Choice " + std::string(1, letter) + " of " + n +
                         (control && i == 1 ? "\x02" : "") +
                         (i == 2 ? " ~=#" : "") + "\r\n";
    }
  }
  return bank;
}

struct Exported {
  bool found = false;
  std::string text;
  std::vector<std::string> left_out;
  int error = 0;
  // The threads of the process when the last left-out line was told, and
  // before the export began.
  int threads_telling = 0;
  int threads_before = 0;
};

int ThreadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

// The export through a file descriptor, as standard output gets it; `fd`
// -1 for a file of its own.
Exported Export(const ExchangeFormat& format, ExchangeKinds kinds,
                const ExportPlan& plan, int fd = -1) {
  const int own = fd < 0 ? memfd_create("export", 0) : -1;
  EXPECT_TRUE(fd >= 0 || own >= 0) << errno;
  Exported exported;
  exported.threads_before = ThreadCount();
  IoStatus io;
  {
    ExportOut out(own >= 0 ? own : fd);
    exported.found = ExportBank(
        PosixFileHost(), io, kinds, format, out,
        [&](const std::string& line) {
          exported.threads_telling = ThreadCount();
          exported.left_out.push_back(line);
        },
        plan);
    exported.error = out.Flush();
  }
  if (own >= 0) {
    std::array<char, 4096> piece;
    EXPECT_EQ(lseek(own, 0, SEEK_SET), 0);
    for (ssize_t got; (got = read(own, piece.data(), piece.size())) > 0;) {
      exported.text.append(piece.data(), static_cast<size_t>(got));
    }
    close(own);
  }
  return exported;
}

struct BankCase {
  const char* name;
  std::array<std::string, 5> files;
};

struct FormatKinds {
  const char* format;
  ExchangeKinds kinds;
};

// A folder of its own holding `files` ("(none)": no such file), made the
// current one.
class BankFolder {
 public:
  explicit BankFolder(const std::array<std::string, 5>& files) {
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i] != "(none)") folder_.Write(kBankFileNames[i], files[i]);
    }
  }

 private:
  TempFolder folder_;
};

// Every chunk size, worker and slot count, with and without a writer.
void ExpectEveryPlanWritesAsSerial(const ExchangeFormat& format,
                                   ExchangeKinds kinds, const Exported& serial,
                                   const std::string& name) {
  for (const size_t chunk : {1, 2, 3, 5, 64, 1000}) {
    for (const int workers : {0, 1, 3}) {
      for (const size_t slots : {1, 2, 7}) {
        for (const bool writer : {false, true}) {
          if (writer && workers == 0) continue;  // no writer without
          SCOPED_TRACE(name + ", chunk " + std::to_string(chunk) +
                       ", workers " + std::to_string(workers) + ", slots " +
                       std::to_string(slots) + (writer ? ", writer" : ""));
          const Exported chunked =
              Export(format, kinds, {chunk, workers, slots, writer});
          EXPECT_EQ(chunked.found, serial.found);
          EXPECT_EQ(chunked.error, 0);
          ASSERT_EQ(chunked.text, serial.text);
          ASSERT_EQ(chunked.left_out, serial.left_out);
        }
      }
    }
  }
}

TEST(ChunkedExportTest, EveryPlanWritesWhatTheSerialExportWrites) {
  const BankCase banks[] = {
      {"mixed", kMixedBank},
      {"left out", kLeftOutBank},
      {"long", LongBank()},
      {"none", {"(none)", "(none)", "(none)", "(none)", "(none)"}},
  };
  const FormatKinds formats[] = {
      {"gift", {true, false}},  {"gift", {false, true}}, {"gift", {true, true}},
      {"aiken", {false, true}}, {"csv", {true, false}},  {"csv", {false, true}},
      {"csv", {true, true}},
  };
  for (const BankCase& bank : banks) {
    const BankFolder folder(bank.files);
    for (const FormatKinds& c : formats) {
      const ExchangeFormat* format = FormatNamed(c.format);
      ASSERT_NE(format, nullptr);
      const Exported serial = Export(*format, c.kinds, ExportPlan{});
      EXPECT_EQ(serial.error, 0);
      ExpectEveryPlanWritesAsSerial(*format, c.kinds, serial,
                                    std::string(bank.name) + ", " + c.format +
                                        " " + (c.kinds.true_false ? "tf" : "") +
                                        (c.kinds.multiple_choice ? "mc" : ""));
    }
  }
}

// What the serial export gives for the left-out bank, so that the
// comparison above compares exports that leave out and write questions.
TEST(ChunkedExportTest, TheLeftOutBankLeavesOutItsFirstQuestions) {
  const BankFolder folder(kLeftOutBank);
  const Exported gift =
      Export(*FormatNamed("gift"), ExchangeKinds{}, ExportPlan{});
  EXPECT_TRUE(gift.text.starts_with("::TF 3:: Sun \\{x\\} \\= \\~ \\#\\: "))
      << gift.text;
  const char* const left_out[] = {"tfquest.dat line 1", "tfquest.dat line 2",
                                  "tfquest.dat line 5", "tfquest.dat line 6",
                                  "mcquest.dat line 1", "mcquest.dat line 2",
                                  "mcquest.dat line 3", "mcquest.dat line 5"};
  ASSERT_EQ(gift.left_out.size(), std::size(left_out));
  for (size_t i = 0; i < std::size(left_out); ++i) {
    EXPECT_TRUE(
        gift.left_out[i].starts_with(std::string(left_out[i]) + " left out: "))
        << gift.left_out[i];
  }
}

TEST(ChunkedExportTest, AFailedWriteStaysInTheOutputsError) {
  const BankFolder folder(LongBank());
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (const ExportPlan& plan :
       {ExportPlan{}, ExportPlan{1, 0, 1}, ExportPlan{64, 2, 3},
        ExportPlan{64, 2, 3, true}}) {
    SCOPED_TRACE(std::to_string(plan.chunk_questions) +
                 (plan.writer ? ", writer" : ""));
    const Exported exported =
        Export(*FormatNamed("gift"), ExchangeKinds{}, plan, full);
    EXPECT_TRUE(exported.found);
    EXPECT_EQ(exported.error, ENOSPC);
    EXPECT_FALSE(exported.left_out.empty());
  }
  close(full);
}

// A reader that takes part of the export and closes its end (the closed
// pipe's signal ignored, so that the export goes on): the reader gets the
// serial export's first bytes, every plan ends with EPIPE and tells every
// left-out line. The pipe holds one page, so that the writes that fail are
// those of the chunks, past the first.
TEST(ChunkedExportTest, AWriteFailingInTheMiddleEndsAsInTheSerialExport) {
  const BankFolder folder(LongBank());
  const ExchangeFormat& gift = *FormatNamed("gift");
  const Exported serial = Export(gift, ExchangeKinds{}, ExportPlan{});
  constexpr size_t kTaken = 20000;
  ASSERT_GT(serial.text.size(), kTaken + size_t{2} * 4096);
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &before), 0);
  for (const ExportPlan& plan :
       {ExportPlan{}, ExportPlan{64, 2, 3}, ExportPlan{64, 2, 3, true},
        ExportPlan{5, 3, 7, true}}) {
    SCOPED_TRACE(std::to_string(plan.chunk_questions) +
                 (plan.writer ? ", writer" : ""));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_GE(fcntl(ends[1], F_SETPIPE_SZ, 4096), 4096);
    std::string taken;
    std::thread reader([&] {
      std::array<char, 4096> piece;
      while (taken.size() < kTaken) {
        const ssize_t got = read(ends[0], piece.data(),
                                 std::min(piece.size(), kTaken - taken.size()));
        if (got <= 0) break;
        taken.append(piece.data(), static_cast<size_t>(got));
      }
      close(ends[0]);
    });
    const Exported exported = Export(gift, ExchangeKinds{}, plan, ends[1]);
    reader.join();
    close(ends[1]);
    EXPECT_EQ(exported.error, EPIPE);
    EXPECT_EQ(taken, serial.text.substr(0, kTaken));
    EXPECT_EQ(exported.left_out, serial.left_out);
  }
  ASSERT_EQ(sigaction(SIGPIPE, &before, nullptr), 0);
}

// Threads start with the second chunk: not for a bank that fits in one.
// The long bank's last left-out question (multiple choice 693) is told
// after a worker has written its chunk.
TEST(ChunkedExportTest, OnlyABankLargerThanAChunkStartsThreads) {
  const BankFolder folder(LongBank());
  const ExchangeFormat& gift = *FormatNamed("gift");
  const Exported small = Export(gift, ExchangeKinds{}, {100000, 2, 4});
  EXPECT_EQ(small.threads_telling, small.threads_before);
  const Exported large = Export(gift, ExchangeKinds{}, {16, 2, 4});
  EXPECT_EQ(large.threads_telling, large.threads_before + 2);
  EXPECT_EQ(large.text, small.text);
  const Exported written = Export(gift, ExchangeKinds{}, {16, 2, 4, true});
  EXPECT_EQ(written.threads_telling, written.threads_before + 3);
  EXPECT_EQ(written.text, small.text);
}

}  // namespace
}  // namespace talno::testing
