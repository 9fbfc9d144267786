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
// empty choices. A row of more than 64 KiB (kMaxRecordBytes) is refused;
// so is the rest of a file after a quote that is never closed, once it is
// that long.
#include "exchange/csv_format.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/csv_cutter.h"

namespace talno {
namespace {

constexpr std::array<std::string_view, 9> kColumns = {
    "kind",     "code",     "answer",   "question", "choice a",
    "choice b", "choice c", "choice d", "choice e"};
enum Column { kKind, kCode, kAnswer, kQuestion, kFirstChoice };

// ------------------------------------------------------------------ writing

// A double quote inside a quoted field is written twice.
constexpr EscapeTable kQuoteDoubled("\"", '"');
// A field that holds one of these is quoted.
constexpr ByteSet kMustQuote(",\"");

// A field, quoted when it must be. A code page 437 text holds no CR or LF
// (WhyNotWritable), and its bytes from 128 up are never a comma or a quote.
void Field(std::string_view cp437, bool quote_if_empty, ExportOut& out) {
  const bool quote = cp437.starts_with(' ') || cp437.ends_with(' ') ||
                     (cp437.empty() && quote_if_empty) ||
                     kMustQuote.AnyIn(cp437);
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
  bool overlong = false;  // more than kMaxRecordBytes: its fields are cut

  bool Blank() const {
    for (const CsvField& field : fields) {
      if (field.quoted || !field.text.empty()) return false;
    }
    return true;
  }
};

// The bytes that end a plain field: a comma, a double quote (an error
// there) and the line ends.
constexpr std::array<bool, 256> kPlainStops = [] {
  std::array<bool, 256> stops{};
  for (const char c : {',', '"', '\r', '\n'}) {
    stops[static_cast<unsigned char>(c)] = true;
  }
  return stops;
}();

// Cuts a file fed in pieces into records and their fields in one pass: a
// record ends at a CR, an LF or a CR LF outside a quoted field, and after
// a stray double quote (an error that passes over the rest of the line) at
// the next one. A quoted field not closed by the end makes the rest of the
// file one record. Each record goes to `on_record`, valid during that call
// only: its fields keep their room for the next. A record keeps no more
// than kMaxRecordBytes of its fields (each field counts one byte more),
// so that memory does not grow with a row that never ends.
class RecordSplitter {
 public:
  RecordSplitter() { Reset(); }

  template <typename OnRecord>
  void Feed(std::string_view bytes, OnRecord&& on_record) {
    Scan(mark_.Pass(bytes), on_record);
  }
  template <typename OnRecord>
  void Finish(OnRecord&& on_record) {
    Scan(mark_.Finish(), on_record);
    if (state_ == kQuoted) Fail("a quoted field is not closed");
    if (started_) Emit(on_record);
  }
  // Whether it is between records (past the front of the file).
  bool BetweenRecords() const {
    return mark_.done() && !started_ && !lf_ends_last_;
  }
  int lines() const { return line_ - 1; }
  void ContinueAfter(int lines_before) {
    mark_.SetDone();
    line_ = lines_before + 1;
    Reset();
  }

 private:
  enum State { kFieldStart, kPlain, kQuoted, kQuoteSeen, kSkipping };

  template <typename OnRecord>
  void Scan(std::string_view bytes, OnRecord& on_record) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (lf_ends_last_) {
        lf_ends_last_ = false;
        if (bytes[i] == '\n') {
          ++i;
          continue;
        }
      }
      started_ = true;
      switch (state_) {
        case kFieldStart:
          if (bytes[i] == '"') {
            fields()[used_ - 1].quoted = true;
            state_ = kQuoted;
            ++i;
          } else {
            state_ = kPlain;  // which reads this byte itself
          }
          break;
        case kPlain:
          i = ScanPlain(bytes, i, on_record);
          break;
        case kQuoted:
          i = ScanQuoted(bytes, i);
          break;
        case kQuoteSeen:
          AfterQuote(bytes[i++], on_record);
          break;
        case kSkipping:
          i = ScanSkipped(bytes, i, on_record);
          break;
      }
    }
  }

  // Each reads on from `i` and returns where it stopped: past the byte
  // that ended its state, or at the end of `bytes`.
  template <typename OnRecord>
  size_t ScanPlain(std::string_view bytes, size_t i, OnRecord& on_record) {
    size_t end = i;
    while (end < bytes.size() &&
           !kPlainStops[static_cast<uint8_t>(bytes[end])]) {
      ++end;
    }
    Keep(bytes.substr(i, end - i));
    if (end == bytes.size()) return end;
    const char c = bytes[end];
    if (c == ',') {
      OpenField();
      state_ = kFieldStart;
    } else if (c == '"') {
      Fail("a double quote inside a field that does not begin with one");
      state_ = kSkipping;
    } else {
      EndRecord(c, on_record);
    }
    return end + 1;
  }

  size_t ScanQuoted(std::string_view bytes, size_t i) {
    const void* quote = std::memchr(bytes.data() + i, '"', bytes.size() - i);
    const size_t end =
        quote == nullptr ? bytes.size()
                         : static_cast<size_t>(static_cast<const char*>(quote) -
                                               bytes.data());
    const std::string_view span = bytes.substr(i, end - i);
    CountBreaks(span);
    Keep(span);
    if (end == bytes.size()) return end;
    state_ = kQuoteSeen;
    return end + 1;
  }

  template <typename OnRecord>
  void AfterQuote(char c, OnRecord& on_record) {
    if (c == '"') {
      Keep("\"");
      after_cr_ = false;
      state_ = kQuoted;
    } else if (c == ',') {
      OpenField();
      state_ = kFieldStart;
    } else if (c == '\r' || c == '\n') {
      EndRecord(c, on_record);
    } else {
      Fail("text after the closing double quote of a field");
      state_ = kSkipping;
    }
  }

  template <typename OnRecord>
  size_t ScanSkipped(std::string_view bytes, size_t i, OnRecord& on_record) {
    size_t end = i;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
      ++end;
    }
    if (end == bytes.size()) return end;
    EndRecord(bytes[end], on_record);
    return end + 1;
  }

  std::vector<CsvField>& fields() { return record_.fields; }

  void OpenField() {
    if (Full(1)) return;
    if (used_ == fields().size()) fields().emplace_back();
    CsvField& field = fields()[used_++];
    field.text.clear();
    field.quoted = false;
  }

  // Whether `size` more bytes would take the record past its cap (which
  // they then make it).
  bool Full(size_t size) {
    if (record_.overlong || kept_ + size > kMaxRecordBytes) {
      record_.overlong = true;
      return true;
    }
    kept_ += size;
    return false;
  }

  void Keep(std::string_view bytes) {
    if (bytes.empty() || Full(bytes.size())) return;
    fields()[used_ - 1].text.append(bytes);
  }

  // A line break inside a quoted field: a CR, or an LF not after a CR.
  void CountBreaks(std::string_view span) {
    if (span.empty()) return;
    // A printable run holds none, and ends the span with no CR.
    const size_t run = PrintableAsciiRun(span);
    if (run > 0) after_cr_ = false;
    for (const char c : span.substr(run)) {
      if (c == '\r' || (c == '\n' && !after_cr_)) {
        ++breaks_;
        record_.line_break_in_field = true;
      }
      after_cr_ = c == '\r';
    }
  }

  void Fail(const char* error) {
    if (!record_.error) record_.error = error;
  }

  template <typename OnRecord>
  void EndRecord(char line_end, OnRecord& on_record) {
    Emit(on_record);
    line_ += 1 + breaks_;
    Reset();
    lf_ends_last_ = line_end == '\r';
  }

  template <typename OnRecord>
  void Emit(OnRecord& on_record) {
    fields().resize(used_);
    on_record(static_cast<const Record&>(record_));
  }

  void Reset() {
    record_.line = line_;
    record_.line_break_in_field = false;
    record_.error.reset();
    record_.overlong = false;
    used_ = 0;
    kept_ = 0;
    breaks_ = 0;
    after_cr_ = false;
    started_ = false;
    state_ = kFieldStart;
    OpenField();
  }

  ByteOrderMarkFilter mark_;
  Record record_;
  size_t used_ = 0;  // fields of the record so far
  size_t kept_ = 0;  // bytes kept of it, for the cap
  int breaks_ = 0;   // line breaks inside its quoted fields
  int line_ = 1;     // the line it starts on
  bool after_cr_ = false;
  bool started_ = false;  // a byte of it has been read
  State state_ = kFieldStart;
  bool lf_ends_last_ = false;  // a CR ended the last record: an LF after it
                               // belongs to the same line end
};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

class RowReader {
 public:
  explicit RowReader(QuestionSink& into) : into_(into) {
    for (size_t i = 0; i < kColumns.size(); ++i) positions_[i] = i;
  }

  // A first record with a field named "kind" is the header. False when it
  // lacks a column the rows need (refused at its line).
  // The columns another reader found in the header row.
  void UseColumnsOf(const RowReader& other) {
    positions_ = other.positions_;
    width_ = other.width_;
  }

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
    DraftQuestion& draft = draft_;
    draft.line = draft.text_line = record.line;
    draft.text.assign(Get(kQuestion).text);
    draft.true_answer = false;
    const std::string kind = Lower(Trimmed(Get(kKind).text));
    const std::string answer = Lower(Trimmed(Get(kAnswer).text));
    const size_t count = ChoiceCount();
    if (kind == "tf") {
      draft.kind = QuestionKind::kTrueFalse;
      draft.choices.clear();
      if (count > 0) return Refuse("a true/false question has no choices");
      if (answer == "t" || answer == "true") {
        draft.true_answer = true;
      } else if (answer != "f" && answer != "false") {
        return Refuse("the answer of a true/false question is T or F");
      }
    } else if (kind == "mc") {
      draft.kind = QuestionKind::kMultipleChoice;
      draft.choices.resize(count);
      for (size_t i = 0; i < count; ++i) {
        DraftQuestion::Choice& choice = draft.choices[i];
        choice.text.assign(Get(kFirstChoice + i).text);
        choice.line = record.line;
        choice.right =
            answer.size() == 1 && answer[0] == static_cast<char>('a' + i);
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
    checker_.Add(draft, into_);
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
  DraftQuestion draft_;  // its strings keep their room from row to row
  DraftChecker checker_;
};

class CsvReader final : public FormatReader {
 public:
  explicit CsvReader(QuestionSink& into) : into_(into), rows_(into) {}

  void Feed(std::string_view bytes) override {
    records_.Feed(bytes, [this](const Record& record) { Take(record); });
  }
  void Finish() override {
    records_.Finish([this](const Record& record) { Take(record); });
  }
  bool Settled() const override { return !first_ && records_.BetweenRecords(); }
  int LinesRead() const override { return records_.lines(); }
  std::unique_ptr<FormatReader> Fork(QuestionSink& into,
                                     int lines_before) const override {
    auto fork = std::make_unique<CsvReader>(into);
    fork->rows_.UseColumnsOf(rows_);
    fork->first_ = false;
    fork->stopped_ = stopped_;
    fork->records_.ContinueAfter(lines_before);
    return fork;
  }
  std::unique_ptr<RecordCutter> MakeCutter() const override {
    return MakeCsvCutter();
  }

 private:
  void Take(const Record& record) {
    if (stopped_) return;
    if (record.overlong || record.error) {
      into_.Refuse({record.line, record.overlong ? OverlongReason("the row")
                                                 : *record.error});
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
