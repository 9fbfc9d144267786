// The scan passes the bytes exactly as the text-file reads do (a field is at
// most 255 characters, a line ends at a carriage return and one line feed
// after it, character 26 ends what can be read), so that the codes it finds
// are the codes every generator and listing uses.
#include "bank/bank_scan.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "bank/question_bank.h"
#include "platform/files/rollback_journal.h"

namespace talno {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndMark = 26;
constexpr size_t kMaxField = 255;

// The readable bytes of one file and a position in them.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes)
      : bytes_(bytes.substr(0, bytes.find(kEndMark))) {}

  size_t at() const { return at_; }
  bool AtEnd() const { return at_ >= bytes_.size(); }
  int line() const { return line_; }  // the physical line `at` stands in
  uint8_t Peek() const { return static_cast<uint8_t>(bytes_[at_]); }

  // ReadChar: the next byte, or 26 at the end.
  uint8_t Take() {
    if (AtEnd()) return kEndMark;
    const uint8_t c = Peek();
    Pass(1);
    return c;
  }
  // ReadRestOfLine then SkipLine: the field as read (at most 255).
  std::string_view TakeLine() {
    const size_t from = at_;
    size_t cr = bytes_.find(kCarriageReturn, from);
    if (cr == std::string_view::npos) cr = bytes_.size();
    const std::string_view field =
        bytes_.substr(from, std::min(cr - from, kMaxField));
    at_ = cr;
    if (!AtEnd()) {
      Pass(1);
      if (!AtEnd() && Peek() == kLineFeed) ++at_;
    }
    return field;
  }
  // ReadInt's token after the characters of code 0 to 32 before it.
  std::string_view TakeToken() {
    while (!AtEnd() && Peek() <= ' ') Pass(1);
    const size_t from = at_;
    while (!AtEnd() && Peek() > ' ') ++at_;
    return bytes_.substr(from, at_ - from);
  }

 private:
  void Pass(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (bytes_[at_ + i] == kCarriageReturn) ++line_;
    }
    at_ += count;
  }

  std::string_view bytes_;
  size_t at_ = 0;
  int line_ = 1;
};

// As ReadInt judges a token: an optional sign and digits in 16-bit range.
bool ParseCount(std::string_view token, int& value) {
  if (token.empty()) {
    value = 0;
    return true;
  }
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  if (token.empty()) return false;
  int32_t magnitude = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return false;
    if (magnitude <= 32768) magnitude = magnitude * 10 + (c - '0');
  }
  if (magnitude > (negative ? 32768 : 32767)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

// The text after the answer letter, without the blank stored before it.
std::string TextOf(std::string_view rest) {
  if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  return std::string(rest);
}

std::string Where(const std::string& file, int line) {
  return file + " line " + std::to_string(line) + ": ";
}

// A character 26 before the end of a file hides what follows it.
std::string HiddenTail(const std::string& name, const std::string& bytes) {
  const size_t mark = bytes.find(kEndMark);
  if (mark == std::string::npos ||
      bytes.find_first_not_of(kEndMark, mark) == std::string::npos) {
    return {};
  }
  int line = 1;
  for (size_t i = 0; i < mark; ++i) {
    if (bytes[i] == kCarriageReturn) ++line;
  }
  return Where(name, line) + "a character 26 ends what can be read, " +
         std::to_string(bytes.size() - mark - 1) + " bytes before the end";
}

void ScanTrueFalse(ScannedBank& bank) {
  const std::string& bytes = *bank.files[0];
  Cursor cursor(bytes);
  while (!cursor.AtEnd()) {
    ScannedQuestion scanned;
    scanned.line_begin = cursor.at();
    if (cursor.Peek() < ' ') {
      bank.stopped = Where(kTrueFalseQuestionFile, cursor.line()) +
                     "a line without an answer letter";
      return;
    }
    scanned.question.answer = static_cast<char>(cursor.Take());
    scanned.question.text = TextOf(cursor.TakeLine());
    scanned.line_end = cursor.at();
    bank.questions.push_back(std::move(scanned));
  }
  bank.lines_end = cursor.at();
}

// The choices of one question from its choice file; false when the file
// ends before them.
bool TakeGroup(Cursor& choices, size_t count, ScannedQuestion& scanned) {
  scanned.group_begin = choices.at();
  scanned.question.choices.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (choices.AtEnd()) return false;
    scanned.question.choices.emplace_back(choices.TakeLine());
  }
  scanned.group_end = choices.at();
  return true;
}

void ScanMultipleChoice(ScannedBank& bank) {
  const std::vector<std::string> names =
      BankFileNames(QuestionKind::kMultipleChoice);
  Cursor lines(*bank.files[0]);
  std::vector<Cursor> choices;
  for (int file = 1; file <= 3; ++file) {
    choices.emplace_back(bank.files[file] ? std::string_view(*bank.files[file])
                                          : std::string_view());
  }
  while (!lines.AtEnd()) {
    // A line starts where the reading of it starts: the characters of
    // code 0 to 32 that the count's read passes belong to it.
    ScannedQuestion scanned;
    scanned.line_begin = lines.at();
    const std::string_view token = lines.TakeToken();
    const int line = lines.line();
    const auto where = [&] { return Where(names[0], line); };
    int count = 0;
    if (!ParseCount(token, count)) {
      bank.stopped = where() + "the choice count \"" + std::string(token) +
                     "\" is not a number";
      return;
    }
    if (count < 3 || count > 5) {
      bank.stopped = where() + "a choice count of " + std::to_string(count) +
                     " (3, 4 or 5 expected)";
      return;
    }
    const uint8_t blank = lines.Take();
    const uint8_t answer = lines.Take();
    if (blank < ' ' || answer < ' ') {
      bank.stopped = where() + "no answer letter after the choice count";
      return;
    }
    scanned.question.answer = static_cast<char>(answer);
    scanned.question.text = TextOf(lines.TakeLine());
    scanned.line_end = lines.at();
    const int file = ScannedBank::ChoiceFile(static_cast<size_t>(count));
    if (!bank.files[file]) {
      bank.stopped = names[file] + " is missing";
      return;
    }
    if (!TakeGroup(choices[file - 1], static_cast<size_t>(count), scanned)) {
      bank.stopped = where() + "its " + std::to_string(count) +
                     " choices are not all in " + names[file] +
                     ", which ends at line " +
                     std::to_string(choices[file - 1].line());
      return;
    }
    bank.questions.push_back(std::move(scanned));
  }
  bank.lines_end = lines.at();
  for (int file = 1; file <= 3; ++file) {
    bank.groups_end[file - 1] = choices[file - 1].at();
    if (!bank.files[file]) bank.stopped = names[file] + " is missing";
  }
}

}  // namespace

std::vector<std::string> BankFileNames(QuestionKind kind) {
  if (kind == QuestionKind::kTrueFalse) return {kTrueFalseQuestionFile};
  return {kMultipleChoiceQuestionFile, "mcchoice.001", "mcchoice.002",
          "mcchoice.003"};
}

ScannedBank ScanBank(QuestionKind kind,
                     std::vector<std::optional<std::string>> files) {
  ScannedBank bank;
  bank.kind = kind;
  bank.files = std::move(files);
  if (!bank.files[0]) return bank;
  if (kind == QuestionKind::kTrueFalse) {
    ScanTrueFalse(bank);
  } else {
    ScanMultipleChoice(bank);
  }
  // What a character 26 hides is told after what stopped the reading
  // before it: the first of them is where reading stopped.
  const std::vector<std::string> names = BankFileNames(kind);
  for (size_t file = 0; file < names.size() && bank.stopped.empty(); ++file) {
    if (bank.files[file])
      bank.stopped = HiddenTail(names[file], *bank.files[file]);
  }
  return bank;
}

ScannedBank ReadAndScanBank(FileHost& host, IoStatus& io, QuestionKind kind) {
  std::vector<std::optional<std::string>> files;
  for (const std::string& name : BankFileNames(kind)) {
    std::string bytes;
    if (ReadFileBytes(host, io, name, bytes)) {
      files.emplace_back(std::move(bytes));
    } else {
      files.emplace_back(std::nullopt);
    }
  }
  return ScanBank(kind, std::move(files));
}

std::string QuestionLine(QuestionKind kind, const EditableQuestion& question) {
  std::string line;
  if (kind == QuestionKind::kMultipleChoice) {
    line = std::to_string(question.choices.size()) + " ";
  }
  return line + question.answer + " " + question.text + "\r\n";
}

std::string ChoiceGroup(const EditableQuestion& question) {
  std::string group;
  for (const std::string& choice : question.choices) group += choice + "\r\n";
  return group;
}

}  // namespace talno
