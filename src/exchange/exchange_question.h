// A question on its way into or out of the bank through an exchange format
// (GIFT, Aiken, CSV), and the checks that decide whether the bank can hold
// one read from such a file. The format readers and writers are pure
// functions on these records and on UTF-8 strings; the bank's texts are in
// code page 437, and the conversion happens here, at the edge.
#ifndef TALNO_EXCHANGE_EXCHANGE_QUESTION_H_
#define TALNO_EXCHANGE_EXCHANGE_QUESTION_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_kind.h"

namespace talno {

struct ExchangeQuestion {
  QuestionKind kind = QuestionKind::kTrueFalse;
  char answer = 0;   // 'T' or 'F'; 'a' to 'e' for multiple choice
  std::string text;  // code page 437, as typed (no blank in front)
  std::vector<std::string> choices;  // code page 437, a onward; none for t/f
  int code = 0;                      // written: the question's code in the bank
  int line = 0;  // read: the line of the file where it begins
  // Read: the characters of its texts that code page 437 lacks, given their
  // nearest form (NearestCp437Form).
  int replaced = 0;

  bool operator==(const ExchangeQuestion&) const = default;
};

// A question of a file that the bank cannot hold, and why.
struct Refusal {
  int line = 0;
  std::string reason;

  bool operator==(const Refusal&) const = default;
};

// Where a reader sends, in file order, each question the bank can hold and
// one refusal for each question it cannot. The question handed to Take is
// the reader's own record, valid during the call only: its room is kept for
// the next question.
class QuestionSink {
 public:
  virtual void Take(const ExchangeQuestion& question) = 0;
  virtual void Refuse(Refusal&& refusal) = 0;

 protected:
  ~QuestionSink() = default;
};

// Finds where a format's records end in a file's bytes: the points where
// its reader is between two records, so that the file can be cut there and
// its parts read apart. It may pass over such points (then the parts are
// only larger), never take another one.
class RecordCutter {
 public:
  virtual ~RecordCutter() = default;
  // Starts afresh, at a point where the reader is between records.
  virtual void Restart() = 0;
  // Reads on through `bytes`, which follow those read since Restart: the
  // offset in `bytes` just past the last such point in them, or npos.
  virtual size_t Scan(std::string_view bytes) = 0;
  // The same for bytes that begin at such a point, read as a whole.
  virtual size_t LastBoundary(std::string_view bytes) {
    Restart();
    return Scan(bytes);
  }
};

// A reader of one format, fed its file in pieces of any size (a piece may
// end inside a line or a character); Finish after the last.
class FormatReader {
 public:
  virtual ~FormatReader() = default;
  virtual void Feed(std::string_view bytes) = 0;
  virtual void Finish() = 0;

  // For reading the later parts of a file on other threads. Whether the
  // reader is between records with what it read before settled (the byte
  // order mark passed, a CSV file's header row read), so that Fork can
  // carry it.
  virtual bool Settled() const = 0;
  // The lines read so far.
  virtual int LinesRead() const = 0;
  // A reader in the state a Settled one has, that sends what it reads to
  // `into` and counts lines on from `lines_before`.
  virtual std::unique_ptr<FormatReader> Fork(QuestionSink& into,
                                             int lines_before) const = 0;
  virtual std::unique_ptr<RecordCutter> MakeCutter() const = 0;
};

// What a reader makes of a whole file, kept in memory: for tests, and for
// files small enough to hold.
struct ParsedQuestions final : QuestionSink {
  void Take(const ExchangeQuestion& question) override {
    questions.push_back(question);
  }
  void Refuse(Refusal&& refusal) override {
    refusals.push_back(std::move(refusal));
  }

  std::vector<ExchangeQuestion> questions;
  std::vector<Refusal> refusals;
};

// Makes a format's reader that sends what it reads to `into`.
using ReaderMaker = std::unique_ptr<FormatReader> (*)(QuestionSink& into);

// Reads a whole file held in memory with a reader that `make` makes.
ParsedQuestions ReadWhole(ReaderMaker make, std::string_view utf8);

// The most a teacher can type into a question or a choice.
inline constexpr size_t kMaxTypedLength = 126;

// A question as a reader found it, texts still in UTF-8. Each text carries
// the line it starts on, so that a refusal can point at it.
struct DraftQuestion {
  QuestionKind kind = QuestionKind::kTrueFalse;
  int line = 0;
  std::string text;
  int text_line = 0;
  bool true_answer = false;  // true/false only
  struct Choice {
    std::string text;
    int line = 0;
    bool right = false;
  };
  std::vector<Choice> choices;  // multiple choice only
};

// Checks a draft and adds it to `into`: as a question, or as a refusal for
// the first rule it breaks (3 to 5 choices, exactly one right, every text at
// most 126 characters, each of them one that code page 437 holds and a
// teacher can type). A reader keeps one checker, whose record keeps its
// room from one question to the next.
class DraftChecker {
 public:
  void Add(const DraftQuestion& draft, QuestionSink& into);

 private:
  ExchangeQuestion question_;
};
// The same with a checker of its own, for a single draft.
void AddDraft(const DraftQuestion& draft, QuestionSink& into);

// The most bytes a reader keeps of one record (a line, a GIFT question's
// lines, a CSV row). A question the bank can hold takes far fewer: six
// texts of at most 126 characters, at most a few bytes each however they
// are written. A longer record is read to its end without being kept and
// refused (OverlongReason), so that memory never grows with the file.
inline constexpr size_t kMaxRecordBytes = size_t{64} * 1024;
// The reason given for such a record.
std::string OverlongReason(std::string_view what);

// The code page 437 bytes of a UTF-8 text, or the reason there are none:
// bytes that are not UTF-8, a control character or line break, a character
// outside code page 437 without a nearest form there. A character that
// code page 437 lacks takes its nearest form (’ as ', … as ...), as a typed
// one does; `replaced`, when given, counts them.
std::optional<std::string> WhyNotTypeable(std::string_view utf8,
                                          std::string& cp437,
                                          int* replaced = nullptr);

// Why a question read from the bank cannot be written in any format (an
// answer that is not T/F or names no choice, a choice count other than 3 to
// 5: files another program wrote), or nothing.
std::optional<std::string> WhyNotWritable(const ExchangeQuestion& question);
// The part of it that does not look at the texts' bytes: the answer and the
// choice count (an export finds control codes as it writes the texts).
std::optional<std::string> WhyShapeNotWritable(
    const ExchangeQuestion& question);

// Drops a UTF-8 byte order mark from the front of a file fed in pieces.
class ByteOrderMarkFilter {
 public:
  // The part of `bytes` that follows the mark; a piece that may still be
  // the start of a mark is held back (Finish gives it).
  std::string_view Pass(std::string_view bytes);
  std::string_view Finish();
  // Whether the front of the file has been seen; and the state of one that
  // has, for a reader of a later part.
  bool done() const { return done_; }
  void SetDone() {
    held_.clear();
    done_ = true;
  }

 private:
  std::string held_;
  bool done_ = false;
};

// The lines of a file fed in pieces, numbered from 1: a byte order mark in
// front is dropped, and a line ends at LF, with a CR before it dropped too.
// A last line without its LF counts when it holds anything. Each line is
// handed to `on_line(line, number)`, valid during that call only. Of a line
// longer than kMaxRecordBytes only the first kMaxRecordBytes + 1 bytes are
// kept and handed over, so that a reader can tell it by its size.
class LineSplitter {
 public:
  template <typename OnLine>
  void Feed(std::string_view bytes, OnLine&& on_line) {
    bytes = mark_.Pass(bytes);
    while (!bytes.empty()) {
      const size_t end = bytes.find('\n');
      if (end == std::string_view::npos) {
        Keep(bytes);
        return;
      }
      std::string_view line = bytes.substr(0, end);
      bytes.remove_prefix(end + 1);
      if (!partial_.empty()) {
        Keep(line);
        line = partial_;
      }
      if (line.ends_with('\r')) line.remove_suffix(1);
      on_line(Capped(line), ++number_);
      partial_.clear();
    }
  }
  template <typename OnLine>
  void Finish(OnLine&& on_line) {
    Keep(mark_.Finish());
    std::string_view line = partial_;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!partial_.empty()) on_line(Capped(line), ++number_);
    partial_.clear();
  }
  // Whether it is at the start of a line, past the front of the file.
  bool AtLineStart() const { return mark_.done() && partial_.empty(); }
  int lines() const { return number_; }
  // Goes on as if `lines_before` lines had been read.
  void ContinueAfter(int lines_before) {
    mark_.SetDone();
    partial_.clear();
    number_ = lines_before;
  }

 private:
  static std::string_view Capped(std::string_view line) {
    return line.substr(0, kMaxRecordBytes + 1);
  }
  // Past the cap, one CR more is kept, so that a line of exactly the cap
  // ended by CR LF is still whole.
  void Keep(std::string_view bytes) {
    constexpr size_t kKept = kMaxRecordBytes + 2;
    if (partial_.size() < kKept) {
      partial_.append(bytes.substr(0, kKept - partial_.size()));
    }
  }

  ByteOrderMarkFilter mark_;
  std::string partial_;
  int number_ = 0;
};

// A reader of a format that goes line by line (GIFT, Aiken): each line of
// what it is fed goes to Line, and End follows the last.
class LineFormatReader : public FormatReader {
 public:
  void Feed(std::string_view bytes) final {
    lines_.Feed(bytes, [this](std::string_view line, int number) {
      Line(line, number);
    });
  }
  void Finish() final {
    lines_.Finish(
        [this](std::string_view line, int number) { Line(line, number); });
    End();
  }
  int LinesRead() const final { return lines_.lines(); }

 protected:
  virtual void Line(std::string_view line, int number) = 0;
  virtual void End() = 0;
  bool AtLineStart() const { return lines_.AtLineStart(); }
  void ContinueAfter(int lines_before) { lines_.ContinueAfter(lines_before); }

 private:
  LineSplitter lines_;
};

// The cutter of a line-by-line format whose reader is between records
// after a line that a rule on its first bytes tells: each of its first
// `prefix` bytes (or all, when it is shorter) passes `byte_ok`, and it has
// at least `least` of them. A line counts as its bytes before the LF.
class LineCutter final : public RecordCutter {
 public:
  struct Rule {
    size_t prefix;
    size_t least;
    bool (*byte_ok)(char c, size_t at);
    std::string_view first;  // every byte that passes byte_ok at 0, and LF
                             // when an empty line passes
  };
  explicit LineCutter(Rule rule) : rule_(rule) {}

  void Restart() override {
    seen_ = 0;
    ok_ = true;
  }
  size_t Scan(std::string_view bytes) override;
  // From the end backward, looking at the last lines only.
  size_t LastBoundary(std::string_view bytes) override;

 private:
  bool Ends(std::string_view line) const;

  Rule rule_;
  size_t seen_ = 0;  // bytes of the line so far, at most rule_.prefix
  bool ok_ = true;   // they pass the rule
};

// A LineFormatReader of a format cut by a LineCutter with Reader::kCutRule:
// its fork is a fresh Reader going on after the lines read before.
template <typename Reader>
class LineReaderOf : public LineFormatReader {
 public:
  std::unique_ptr<FormatReader> Fork(QuestionSink& into,
                                     int lines_before) const final {
    auto fork = std::make_unique<Reader>(into);
    fork->ContinueAfter(lines_before);
    return fork;
  }
  std::unique_ptr<RecordCutter> MakeCutter() const final {
    return std::make_unique<LineCutter>(Reader::kCutRule);
  }
};

// The length of the run of printable ASCII (32 to 126) at the front of
// `text`, looked at eight bytes at a time: the common case of every text.
size_t PrintableAsciiRun(std::string_view text);

// A letter A to Z in small; every other byte as it is. The words the
// readers look for are ASCII, so no locale's letters come into it.
inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Blanks, tabs, CRs and LFs.
inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsSpaceOnly(std::string_view text);

// "true/false" or "multiple-choice".
std::string_view KindName(QuestionKind kind);

}  // namespace talno

#endif  // TALNO_EXCHANGE_EXCHANGE_QUESTION_H_
