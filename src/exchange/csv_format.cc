// The CSV rules this code follows, those of RFC 4180:
//
// - Records end with CR LF (a lone LF or CR is taken as well when read);
//   fields are separated by commas; the first record is a header row.
// - A field that holds a comma, a double quote or a line break is enclosed
//   in double quotes, and a double quote inside it is written twice.
//   Blanks are part of a field.
//
// Written: the header "kind,code,answer,question,choice a,...,choice e";
// then per question its kind (tf or mc), its code, its answer (T or F, a to
// e), its text and its choices. A field is quoted when it must be, when it
// begins or ends with a blank (so that no tool trims it), and when it is a
// choice that is there but empty: "" is an empty choice, nothing at all is
// no choice, which keeps the number of choices of a question whose last
// choice is empty.
//
// Read: a first row with a field named kind is the header, and columns
// are found by their names in it (any order and case; unknown columns are
// passed over); without a header row the order above is taken. A header
// with semicolons between its names (how some spreadsheets save "CSV" where
// the comma is the decimal mark) refuses the file with that reason. Blank
// rows are passed over. The code column is not read:
// codes follow from where a question lands in the bank. Kinds and answers
// may be in either case, with blanks around them; texts are taken as they
// stand. A line break inside a field refuses the row, since a question and
// a choice are one line each. Of the choice columns, the last one that is
// filled (or quoted) gives the number of choices; empty ones before it are
// empty choices.
#include "exchange/csv_format.h"

#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

namespace talno {
namespace {

constexpr std::array<std::string_view, 9> kColumns = {
    "kind",     "code",     "answer",   "question", "choice a",
    "choice b", "choice c", "choice d", "choice e"};
enum Column { kKind, kCode, kAnswer, kQuestion, kFirstChoice };

// ------------------------------------------------------------------ writing

// A double quote inside a quoted field is written twice.
constexpr EscapeTable kQuoteDoubled("\"", '"');

// A field, quoted when it must be. A code page 437 text holds no CR or LF
// (WhyNotWritable), and its bytes from 128 up are never a comma or a quote.
void Field(std::string_view cp437, bool quote_if_empty, ExportOut& out) {
  const bool quote = cp437.find_first_of(",\"") != std::string_view::npos ||
                     cp437.starts_with(' ') || cp437.ends_with(' ') ||
                     (cp437.empty() && quote_if_empty);
  if (!quote) return out.PutCp437(cp437);
  out.Put('"');
  out.PutCp437(cp437, kQuoteDoubled);
  out.Put('"');
}

// ------------------------------------------------------------------ reading

struct CsvField {
  std::string text;
  bool quoted = false;
};

struct Record {
  int line = 0;
  std::vector<CsvField> fields;
  bool line_break_in_field = false;
  std::optional<std::string> error;

  bool Blank() const {
    for (const CsvField& field : fields) {
      if (field.quoted || !field.text.empty()) return false;
    }
    return true;
  }
};

// Reads the records of a text: here, always one record, without its line
// end, that starts on line `line`.
class RecordReader {
 public:
  RecordReader(std::string_view s, int line) : s_(s), line_(line) {}

  // The line the next record starts on.
  int line() const { return line_; }

  bool AtEnd() const { return pos_ >= s_.size(); }

  Record Next() {
    Record record;
    record.line = line_;
    while (true) {
      CsvField field;
      if (pos_ < s_.size() && s_[pos_] == '"') {
        ReadQuoted(field, record);
      } else {
        ReadPlain(field, record);
      }
      record.fields.push_back(std::move(field));
      if (record.error) {
        SkipRestOfLine();
        return record;
      }
      if (pos_ < s_.size() && s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      EndOfLine();
      return record;
    }
  }

 private:
  bool AtLineEnd() const {
    return pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r';
  }

  void EndOfLine() {
    if (pos_ < s_.size() && s_[pos_] == '\r') ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
    ++line_;
  }

  void SkipRestOfLine() {
    while (!AtLineEnd()) ++pos_;
    EndOfLine();
  }

  void ReadPlain(CsvField& field, Record& record) {
    while (!AtLineEnd() && s_[pos_] != ',') {
      if (s_[pos_] == '"') {
        record.error =
            "a double quote inside a field that does not begin "
            "with one";
        return;
      }
      field.text += s_[pos_++];
    }
  }

  void ReadQuoted(CsvField& field, Record& record) {
    field.quoted = true;
    ++pos_;
    while (true) {
      if (pos_ >= s_.size()) {
        record.error = "a quoted field is not closed";
        return;
      }
      const char c = s_[pos_++];
      if (c == '"') {
        if (pos_ < s_.size() && s_[pos_] == '"') {
          field.text += '"';
          ++pos_;
          continue;
        }
        break;
      }
      if (c == '\n' || c == '\r') {
        record.line_break_in_field = true;
        if (c == '\n' || pos_ >= s_.size() || s_[pos_] != '\n') ++line_;
      }
      field.text += c;
    }
    if (!AtLineEnd() && s_[pos_] != ',') {
      record.error = "text after the closing double quote of a field";
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
  int line_;
};

// Cuts a file fed in pieces into records as RecordReader reads them: a
// record ends at a CR, an LF or a CR LF outside a quoted field, and after a
// stray double quote (an error that passes over the rest of the line) at
// the next one. The record's text, without its line end, goes to
// `on_record`; a quoted field not closed by the end makes the rest of the
// file one record.
class RecordSplitter {
 public:
  template <typename OnRecord>
  void Feed(std::string_view bytes, OnRecord&& on_record) {
    bytes = mark_.Pass(bytes);
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (lf_ends_last_) {
        lf_ends_last_ = false;
        if (c == '\n') {
          start = i + 1;
          continue;
        }
      }
      if (!Step(c)) continue;
      // A line end outside a quoted field: the record is whole.
      record_.append(bytes.substr(start, i - start));
      on_record(std::string_view(record_));
      record_.clear();
      state_ = kFieldStart;
      lf_ends_last_ = c == '\r';
      start = i + 1;
    }
    record_.append(bytes.substr(start));
  }
  template <typename OnRecord>
  void Finish(OnRecord&& on_record) {
    record_.append(mark_.Finish());
    if (!record_.empty()) on_record(std::string_view(record_));
    record_.clear();
  }

 private:
  enum State { kFieldStart, kPlain, kQuoted, kQuoteSeen, kSkipping };

  // Takes one byte; true when it ends the record.
  bool Step(char c) {
    const bool line_end = c == '\r' || c == '\n';
    switch (state_) {
      case kFieldStart:
        if (c == '"') {
          state_ = kQuoted;
        } else if (c != ',') {
          state_ = kPlain;
        }
        break;
      case kPlain:
        if (c == ',') state_ = kFieldStart;
        if (c == '"') state_ = kSkipping;
        break;
      case kQuoted:
        if (c == '"') state_ = kQuoteSeen;
        return false;
      case kQuoteSeen:
        state_ = c == '"'   ? kQuoted
                 : c == ',' ? kFieldStart
                 : line_end ? kFieldStart
                            : kSkipping;
        break;
      case kSkipping:
        break;
    }
    return line_end;
  }

  ByteOrderMarkFilter mark_;
  std::string record_;
  State state_ = kFieldStart;
  bool lf_ends_last_ = false;  // a CR ended the last record: an LF after it
                               // belongs to the same line end
};

std::string Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string Lower(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

class RowReader {
 public:
  explicit RowReader(QuestionSink& into) : into_(into) {
    for (size_t i = 0; i < kColumns.size(); ++i) positions_[i] = i;
  }

  // A first record with a field named "kind" is the header. False when it
  // lacks a column the rows need (refused at its line).
  bool Header(const Record& record, bool& is_header) {
    is_header = false;
    for (const CsvField& field : record.fields) {
      if (Lower(Trimmed(field.text)) == "kind") is_header = true;
    }
    if (!is_header && record.fields.size() == 1 &&
        Lower(record.fields[0].text).starts_with("kind;")) {
      // What some spreadsheets save as CSV where a comma is a decimal mark.
      into_.Refuse(
          {record.line,
           "the fields are separated by semicolons; save the file with "
           "commas between them"});
      return false;
    }
    if (!is_header) return true;
    positions_.fill(kMissing);
    width_ = record.fields.size();
    for (size_t i = 0; i < record.fields.size(); ++i) {
      const std::string name = Lower(Trimmed(record.fields[i].text));
      for (size_t c = 0; c < kColumns.size(); ++c) {
        if (name == kColumns[c] && positions_[c] == kMissing) positions_[c] = i;
      }
    }
    for (const Column needed : {kKind, kAnswer, kQuestion}) {
      if (positions_[needed] == kMissing) {
        into_.Refuse({record.line, "the header row has no \"" +
                                       std::string(kColumns[needed]) +
                                       "\" column"});
        return false;
      }
    }
    return true;
  }

  void Row(const Record& record) {
    record_ = &record;
    if (record.line_break_in_field) {
      return Refuse("a line break inside a field; a question is one line");
    }
    if (HasFieldsPastTheHeader(record)) {
      return Refuse("more fields than the header row has columns");
    }
    DraftQuestion draft;
    draft.line = draft.text_line = record.line;
    draft.text = Get(kQuestion).text;
    const std::string kind = Lower(Trimmed(Get(kKind).text));
    const std::string answer = Lower(Trimmed(Get(kAnswer).text));
    const size_t count = ChoiceCount();
    if (kind == "tf") {
      draft.kind = QuestionKind::kTrueFalse;
      if (count > 0) return Refuse("a true/false question has no choices");
      if (answer == "t" || answer == "true") {
        draft.true_answer = true;
      } else if (answer != "f" && answer != "false") {
        return Refuse("the answer of a true/false question is T or F");
      }
    } else if (kind == "mc") {
      draft.kind = QuestionKind::kMultipleChoice;
      for (size_t i = 0; i < count; ++i) {
        draft.choices.push_back(
            {Get(kFirstChoice + i).text, record.line,
             answer.size() == 1 && answer[0] == static_cast<char>('a' + i)});
      }
      if (answer.size() != 1 || answer[0] < 'a' || answer[0] > 'e') {
        return Refuse(
            "the answer of a multiple-choice question is a letter "
            "from a to e");
      }
      if (static_cast<size_t>(answer[0] - 'a') >= count && count >= 3) {
        return Refuse("the answer " + answer + " names none of the choices");
      }
    } else {
      return Refuse("the kind is neither tf nor mc");
    }
    AddDraft(draft, into_);
  }

 private:
  static constexpr size_t kMissing = static_cast<size_t>(-1);

  bool HasFieldsPastTheHeader(const Record& record) const {
    for (size_t i = width_; i < record.fields.size(); ++i) {
      if (record.fields[i].quoted || !record.fields[i].text.empty()) {
        return true;
      }
    }
    return false;
  }

  // The choice columns up to the last one that holds something.
  size_t ChoiceCount() const {
    size_t count = 0;
    for (size_t i = 0; i < 5; ++i) {
      const CsvField& choice = Get(kFirstChoice + i);
      if (choice.quoted || !choice.text.empty()) count = i + 1;
    }
    return count;
  }

  const CsvField& Get(size_t column) const {
    static const CsvField kEmpty;
    const size_t at = positions_[column];
    return at < record_->fields.size() ? record_->fields[at] : kEmpty;
  }

  void Refuse(std::string reason) {
    into_.Refuse({record_->line, std::move(reason)});
  }

  QuestionSink& into_;
  std::array<size_t, kColumns.size()> positions_{};
  size_t width_ = kColumns.size();
  const Record* record_ = nullptr;
};

class CsvReader final : public FormatReader {
 public:
  explicit CsvReader(QuestionSink& into) : into_(into), rows_(into) {}

  void Feed(std::string_view bytes) override {
    records_.Feed(bytes, [this](std::string_view text) { Take(text); });
  }
  void Finish() override {
    records_.Finish([this](std::string_view text) { Take(text); });
  }

 private:
  void Take(std::string_view text) {
    RecordReader reader(text, line_);
    const Record record = reader.Next();
    line_ = reader.line();
    if (stopped_) return;
    if (record.error) {
      into_.Refuse({record.line, *record.error});
      first_ = false;
      return;
    }
    if (record.Blank()) return;
    if (first_) {
      first_ = false;
      bool is_header = false;
      if (!rows_.Header(record, is_header)) {
        stopped_ = true;  // the rows cannot be read without their columns
        return;
      }
      if (is_header) return;
    }
    rows_.Row(record);
  }

  QuestionSink& into_;
  RowReader rows_;
  RecordSplitter records_;
  int line_ = 1;
  bool first_ = true;
  bool stopped_ = false;
};

}  // namespace

void WriteCsvHeader(ExportOut& out) {
  for (size_t i = 0; i < kColumns.size(); ++i) {
    if (i > 0) out.Put(',');
    out.Put(kColumns[i]);
  }
  out.Put("\r\n");
}

void WriteCsvQuestion(const ExchangeQuestion& question, bool /*first*/,
                      ExportOut& out) {
  out.Put(question.kind == QuestionKind::kTrueFalse ? "tf," : "mc,");
  out.PutNumber(question.code);
  out.Put(',');
  out.Put(question.answer);
  out.Put(',');
  Field(question.text, false, out);
  for (size_t i = 0; i < 5; ++i) {
    out.Put(',');
    if (i < question.choices.size()) Field(question.choices[i], true, out);
  }
  out.Put("\r\n");
}

std::string WriteCsv(const std::vector<ExchangeQuestion>& questions) {
  return WrittenText(questions, WriteCsvHeader, WriteCsvQuestion);
}

std::unique_ptr<FormatReader> MakeCsvReader(QuestionSink& into) {
  return std::make_unique<CsvReader>(into);
}

ParsedQuestions ParseCsv(std::string_view utf8) {
  return ReadWhole(MakeCsvReader, utf8);
}

}  // namespace talno
