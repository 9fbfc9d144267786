// The GIFT rules this code follows, as the format is publicly described:
//
// - A file is a list of questions separated by one or more blank lines.
//   A line whose first characters (after blanks) are // is a comment and is
//   dropped. A block that begins with $CATEGORY: names a category; that line
//   is dropped.
// - A question may begin with a name between two pairs of colons,
//   ::name::, then optionally a text format in brackets ([plain],
//   [markdown], [html] and the like), then its text, then its answers
//   between { and }. A text may run over several lines. In [html] the texts
//   are HTML: they are read as the words they show (tags dropped, character
//   references such as &amp; and &#233; decoded, whitespace as one blank).
// - The answers say the question's type: T, TRUE, F or FALSE is a true/false
//   question; answers each led by = (right) or ~ (wrong) are multiple
//   choice when at least one ~ is among them; = answers alone are short
//   answer, and = answers holding -> are matching; { } empty is an essay;
//   a leading # is numerical. Text after the closing brace makes a
//   missing-word question. The bank holds only the first two types.
// - An answer may carry a weight, ~%50%text, which makes it (partly) right
//   when positive, and feedback after an unescaped #; #### starts the
//   general feedback. Feedback is dropped: the bank has no place for it.
//   A weight of 100 makes the answer the right one and a weight of 0 or
//   below a wrong one; partial credit (between the two) has no place in a
//   bank whose questions have one right answer, so such a question is
//   refused with the weight named.
// - The characters ~ = # { } : and the backslash itself stand for
//   themselves when a backslash precedes them; \n is a line break.
//   Whitespace around texts and answers does not count.
//
// Written: each question on one line, named by its kind and code, the text
// with one blank on either side, a true/false answer as {T} or {F}, the
// choices in the bank's order, the right one led by =, one blank between
// them, and a blank line between questions. The blanks that the writer puts
// around texts are its only whitespace, so the reader keeps everything else
// of a question that bears such a name (TF n, MC n): the bank's texts come
// back byte for byte, blanks at their edges included. Other questions are
// read the usual way, whitespace around texts trimmed and a line break
// inside a text read as one blank. A question whose lines come to more
// than 64 KiB (kMaxRecordBytes) is refused.
#include "exchange/gift_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "exchange/gift_html.h"
#include "platform/files/line_scan.h"

namespace talno {
namespace {

constexpr std::string_view kSpecial = "~=#{}:\\";
constexpr size_t kNone = std::string_view::npos;

// ------------------------------------------------------------------ writing

constexpr EscapeTable kEscaped(kSpecial);

// The text formats a GIFT reader takes from a text's front.
constexpr std::string_view kFormatMarkers[] = {"[html]", "[markdown]",
                                               "[plain]", "[moodle]"};

std::string_view AfterBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Why another GIFT reader would not read `text` as written, or nothing.
// `choice` is the index of the choice, or -1 for the question's text; the
// name of the text is made only for a reason.
std::optional<std::string> WhyMisread(std::string_view text, int choice) {
  const auto what = [choice] {
    return choice < 0
               ? std::string("its text")
               : std::string("its choice ") + static_cast<char>('a' + choice);
  };
  const std::string_view front = AfterBlanks(text);
  if (choice >= 0 && front.empty()) {
    return what() + " is empty, which GIFT cannot hold (an answer has a text)";
  }
  // Every marker begins with '['.
  if (front.starts_with('[')) {
    for (const std::string_view marker : kFormatMarkers) {
      if (front.starts_with(marker)) {
        return what() + " begins with " + std::string(marker) +
               ", which GIFT reads as the format of the text";
      }
    }
  }
  if (choice >= 0 && front.starts_with('%') &&
      front.find('%', 1) != std::string_view::npos) {
    return what() + " begins with %...%, which GIFT reads as a weight";
  }
  return std::nullopt;
}

// ------------------------------------------------------------------ reading

// One question's lines, joined by LF, the file's line number of each and
// where each starts in the text. A block that grows past kMaxRecordBytes
// keeps no more of its lines: it is only read to its end and refused.
struct Block {
  std::string text;
  std::vector<int> lines;
  std::vector<size_t> starts;
  bool overlong = false;

  void Add(std::string_view line, int number) {
    if (overlong) return;
    const size_t joined = text.size() + (lines.empty() ? 0 : 1) + line.size();
    if (joined > kMaxRecordBytes) {
      overlong = true;
      if (lines.empty()) lines.push_back(number);
      return;
    }
    if (!lines.empty()) text += '\n';
    starts.push_back(text.size());
    text += line;
    lines.push_back(number);
  }
  void Clear() {
    text.clear();
    lines.clear();
    starts.clear();
    overlong = false;
  }
  // The file's line of the byte at `pos`, by a binary search.
  int LineAt(size_t pos) const {
    const auto after = std::upper_bound(starts.begin(), starts.end(), pos);
    return lines[static_cast<size_t>(after - starts.begin()) - 1];
  }
};

bool IsComment(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsSpace(line[i])) ++i;
  return line.substr(i).starts_with("//");
}

// Whether the byte at `i` is escaped: an odd run of backslashes before it,
// counted back no further than `from`, where reading began.
bool Escaped(std::string_view s, size_t from, size_t i) {
  size_t run = 0;
  while (i > from + run && s[i - run - 1] == '\\') ++run;
  return run % 2 == 1;
}

// The first `what` at or after `from` that no backslash escapes. Its first
// byte is looked for with memchr, then checked.
size_t FindUnescaped(std::string_view s, size_t from, std::string_view what) {
  size_t i = from;
  while (i < s.size()) {
    const void* found = std::memchr(s.data() + i, what.front(), s.size() - i);
    if (found == nullptr) return kNone;
    i = static_cast<size_t>(static_cast<const char*>(found) - s.data());
    if (!Escaped(s, from, i) &&
        (what.size() == 1 || s.substr(i).starts_with(what))) {
      return i;
    }
    ++i;
  }
  return kNone;
}

size_t SkipSpace(std::string_view s, size_t pos) {
  while (pos < s.size() && IsSpace(s[pos])) ++pos;
  return pos;
}

// Whitespace around a text dropped, and a run of whitespace holding a line
// break inside it read as one blank.
void Trim(std::string_view raw, std::string& out) {
  out.clear();
  size_t begin = SkipSpace(raw, 0);
  size_t end = raw.size();
  while (end > begin && IsSpace(raw[end - 1])) --end;
  for (size_t i = begin; i < end;) {
    if (!IsSpace(raw[i])) {
      out += raw[i++];
      continue;
    }
    const size_t run_end = SkipSpace(raw, i);
    const std::string_view run = raw.substr(i, run_end - i);
    if (run.find('\n') != kNone) {
      out += ' ';
    } else {
      out += run;
    }
    i = run_end;
  }
}

bool HoldsTabOrBreak(std::string_view raw) {
  // Past the printable run at the front (usually the whole text), a loop
  // rather than find_first_of, which searches the set for each byte.
  for (const char c : raw.substr(PrintableAsciiRun(raw))) {
    if (c == '\t' || c == '\r' || c == '\n') return true;
  }
  return false;
}

// The escapes of `raw` resolved, appended to `out`; the runs between
// backslashes are copied whole.
void AppendUnescaped(std::string_view raw, std::string& out) {
  while (!raw.empty()) {
    const size_t slash = raw.find('\\');
    if (slash == kNone) {
      out.append(raw);
      return;
    }
    out.append(raw.substr(0, slash));
    raw.remove_prefix(slash);
    if (raw.size() >= 2) {
      const char next = raw[1];
      if (kSpecial.find(next) != kNone) {
        out += next;
        raw.remove_prefix(2);
        continue;
      }
      if (next == 'n') {
        out += '\n';  // refused later: a question is one line
        raw.remove_prefix(2);
        continue;
      }
    }
    out += '\\';
    raw.remove_prefix(1);
  }
}

// The names export gives: "TF 12", "MC 7".
bool IsExportName(std::string_view name) {
  if (!(name.starts_with("TF ") || name.starts_with("MC "))) return false;
  if (name.size() == 3) return false;
  for (const char c : name.substr(3)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// T, TRUE, F or FALSE in any case, perhaps followed by feedback.
bool ReadTrueFalseAnswer(std::string_view answers, bool& value) {
  size_t end = 0;
  while (end < answers.size() && end <= 5 && answers[end] != '#' &&
         !IsSpace(answers[end])) {
    ++end;
  }
  if (end > 5) return false;  // longer than any of the four words
  std::string word(answers.substr(0, end));
  for (char& c : word) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const std::string_view rest = answers.substr(SkipSpace(answers, end));
  if (!rest.empty() && rest.front() != '#') return false;
  if (word == "T" || word == "TRUE") {
    value = true;
    return true;
  }
  if (word == "F" || word == "FALSE") {
    value = false;
    return true;
  }
  return false;
}

// The length of a text format marker at the start of a text: a bracketed
// lower-case word such as [plain], [markdown] or [html]; 0 when none.
size_t FormatMarkerLength(std::string_view text) {
  if (!text.starts_with('[')) return 0;
  size_t i = 1;
  while (i < text.size() && i <= 10 && text[i] >= 'a' && text[i] <= 'z') ++i;
  return i > 1 && i < text.size() && text[i] == ']' ? i + 1 : 0;
}

// One = or ~ answer of a list: its mark, where it starts, and its text up to
// its feedback.
struct Item {
  char mark;
  size_t pos;
  std::string_view raw;
  bool weighted_right = false;
  bool has_extras = false;   // a weight or feedback was cut off
  std::string_view partial;  // a weight between 0 and 100, as written
};

// The number a weight begins with, in any locale (a decimal point, never
// a comma); 0 when it begins with none, as junk after it is passed over.
double Percent(std::string_view written) {
  size_t from = 0;
  while (from < written.size() && IsSpace(written[from])) ++from;
  if (from < written.size() && written[from] == '+') ++from;
  double percent = 0;
  const std::from_chars_result read = std::from_chars(
      written.data() + from, written.data() + written.size(), percent);
  return read.ec == std::errc() ? percent : 0;
}

// Cuts a leading weight, %50%, off an answer: a positive one makes it right,
// one between 0 and 100 is partial credit.
void TakeWeight(Item& item) {
  const size_t start = SkipSpace(item.raw, 0);
  if (start >= item.raw.size() || item.raw[start] != '%') return;
  const size_t close = item.raw.find('%', start + 1);
  if (close == kNone) return;
  const std::string_view written =
      item.raw.substr(start + 1, close - start - 1);
  const double percent = Percent(written);
  item.weighted_right = percent > 0;
  if (percent > 0 && percent < 100) item.partial = written;
  item.pos += close + 1;
  item.raw = item.raw.substr(close + 1);
  item.has_extras = true;
}

// The bytes the answers are cut at: escapes, marks and feedback.
constexpr std::array<bool, 256> kItemStops = [] {
  std::array<bool, 256> stops{};
  for (const char c : {'\\', '=', '~', '#'}) {
    stops[static_cast<unsigned char>(c)] = true;
  }
  return stops;
}();

// The first of those bytes in `s` at or after `from` (s.size() when none
// is, or `from` when it is past the end), sixteen bytes at a time.
size_t NextItemStop(std::string_view s, size_t from) {
  using line_scan::Lanes;
  constexpr auto kWidth = static_cast<size_t>(line_scan::kLanes);
  while (from + kWidth <= s.size()) {
    const Lanes bytes = line_scan::Load(s.data() + from);
    const Lanes hits = (Lanes)(bytes == '\\') | (Lanes)(bytes == '=') |
                       (Lanes)(bytes == '~') | (Lanes)(bytes == '#');
    const int lane = line_scan::FirstLane(hits);
    if (lane < line_scan::kLanes) return from + static_cast<size_t>(lane);
    from += kWidth;
  }
  while (from < s.size() && !kItemStops[static_cast<unsigned char>(s[from])]) {
    ++from;
  }
  return from;
}

// The = and ~ answers of a list, in one pass: each up to the next mark, its
// feedback (after an unescaped #) cut off, the list ended by the general
// feedback (####).
void SplitItems(std::string_view answers, bool exact,
                std::vector<Item>& items) {
  items.clear();
  size_t feedback = kNone;  // of the last item
  const auto close_last = [&](size_t end) {
    if (items.empty()) return;
    Item& item = items.back();
    item.has_extras = feedback != kNone;
    item.raw =
        answers.substr(item.pos, (item.has_extras ? feedback : end) - item.pos);
    if (!exact) TakeWeight(item);
  };
  for (size_t i = NextItemStop(answers, 0); i < answers.size();
       i = NextItemStop(answers, i + 1)) {
    const char c = answers[i];
    if (c == '\\') {
      ++i;
    } else if (c == '#') {
      if (answers.substr(i).starts_with("####")) {
        close_last(i);
        return;
      }
      if (feedback == kNone) feedback = i;
    } else {
      close_last(i);
      items.push_back(Item{c, i + 1, {}, false, false, {}});
      feedback = kNone;
    }
  }
  close_last(answers.size());
}

// Reads one block at a time; its draft and lists keep their room from one
// question to the next.
class BlockReader {
 public:
  explicit BlockReader(QuestionSink& into) : into_(into) {}

  void Read(const Block& block) {
    block_ = &block;
    s_ = block.text;
    html_ = false;
    draft_.line = block.lines.front();
    if (block.overlong) {
      return Refuse(OverlongReason("the question with its answers"));
    }
    size_t pos = SkipSpace(s_, 0);
    if (s_.substr(pos).starts_with("$CATEGORY:")) {
      const size_t end = s_.find('\n', pos);
      if (end == kNone) return;
      pos = SkipSpace(s_, end);
    }
    draft_.line = block.LineAt(pos);
    bool exact = false;
    if (s_.substr(pos).starts_with("::")) {
      const size_t end = FindUnescaped(s_, pos + 2, "::");
      if (end == kNone) return Refuse("the name is not closed with ::");
      exact = IsExportName(s_.substr(pos + 2, end - pos - 2));
      pos = end + 2;
    }
    if (!exact) {
      pos = SkipSpace(s_, pos);
      const size_t marker = FormatMarkerLength(s_.substr(pos));
      html_ = s_.substr(pos, marker) == "[html]";
      pos += marker;
    }
    const size_t open = FindUnescaped(s_, pos, "{");
    if (open == kNone) {
      return Refuse("no answers in { }: a description, not a question");
    }
    const size_t close = FindUnescaped(s_, open + 1, "}");
    if (close == kNone) return Refuse("the answers are not closed with }");
    if (!IsSpaceOnly(s_.substr(close + 1))) {
      return Refuse(
          "text after the answers: a missing-word question, which the bank "
          "cannot hold");
    }
    const std::string_view raw_text = s_.substr(pos, open - pos);
    TextOf(raw_text, exact, true, true, draft_.text);
    draft_.text_line = block.LineAt(pos + SkipSpace(raw_text, 0));
    ReadAnswers(open + 1, s_.substr(open + 1, close - open - 1), exact);
  }

 private:
  void Refuse(std::string reason) {
    into_.Refuse({draft_.line, std::move(reason)});
  }

  // A text as written: as export wrote it, at most one blank dropped on
  // each side where the writer puts one (a text that has been edited onto
  // several lines, or with tabs, is trimmed the usual way); otherwise
  // trimmed. Then its escapes resolved and, for a question marked [html],
  // read as the words it shows.
  void TextOf(std::string_view raw, bool exact, bool blank_before,
              bool blank_after, std::string& out) {
    out.clear();
    if (exact && !HoldsTabOrBreak(raw)) {
      if (blank_before && raw.starts_with(' ')) raw.remove_prefix(1);
      if (blank_after && raw.ends_with(' ')) raw.remove_suffix(1);
      AppendUnescaped(raw, out);
    } else {
      Trim(raw, trimmed_);
      AppendUnescaped(trimmed_, out);
    }
    if (html_) out = HtmlText(out);
  }

  void ReadAnswers(size_t at, std::string_view answers, bool exact) {
    const std::string_view trimmed = answers.substr(SkipSpace(answers, 0));
    if (IsSpaceOnly(trimmed)) {
      return Refuse("an essay question, which the bank cannot hold");
    }
    if (trimmed.front() == '#') {
      return Refuse("a numerical question, which the bank cannot hold");
    }
    if (ReadTrueFalseAnswer(trimmed, draft_.true_answer)) {
      draft_.kind = QuestionKind::kTrueFalse;
      draft_.choices.clear();
      return checker_.Add(draft_, into_);
    }
    if (trimmed.front() != '=' && trimmed.front() != '~') {
      return Refuse("answers that are neither T nor F nor led by = or ~");
    }
    SplitItems(answers, exact, items_);
    bool any_wrong_mark = false;
    for (const Item& item : items_) {
      if (item.mark == '~') any_wrong_mark = true;
    }
    if (!any_wrong_mark) {
      bool any_arrow = false;
      for (const Item& item : items_) {
        if (FindUnescaped(item.raw, 0, "->") != kNone) any_arrow = true;
      }
      return Refuse(any_arrow
                        ? "a matching question, which the bank cannot hold"
                        : "a short-answer question, which the bank cannot "
                          "hold");
    }
    draft_.kind = QuestionKind::kMultipleChoice;
    for (const Item& item : items_) {
      if (!item.partial.empty()) {
        draft_.line = block_->LineAt(at + item.pos);
        return Refuse("an answer worth " + std::string(item.partial) +
                      "%: partial credit, which the bank cannot hold (one "
                      "right answer, the others wrong)");
      }
    }
    draft_.choices.resize(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
      const Item& item = items_[i];
      const bool last = i + 1 == items_.size();
      const bool exact_item = exact && !item.has_extras;
      DraftQuestion::Choice& choice = draft_.choices[i];
      TextOf(item.raw, exact_item, false, !last, choice.text);
      choice.line = block_->LineAt(at + item.pos + SkipSpace(item.raw, 0));
      choice.right = item.mark == '=' || item.weighted_right;
    }
    checker_.Add(draft_, into_);
  }

  const Block* block_ = nullptr;
  std::string_view s_;
  QuestionSink& into_;
  DraftQuestion draft_;
  DraftChecker checker_;
  std::vector<Item> items_;
  std::string trimmed_;
  bool html_ = false;
};

// Blocks are read one at a time: blank lines end a question, comment
// lines are passed over.
class GiftReader final : public LineReaderOf<GiftReader> {
 public:
  explicit GiftReader(QuestionSink& into) : blocks_(into) {}

  bool Settled() const override {
    return AtLineStart() && block_.lines.empty();
  }
  // A line of blanks only ends a question. The splitter hands over the
  // first kMaxRecordBytes + 1 bytes of a longer line, so those decide.
  static constexpr LineCutter::Rule kCutRule{
      kMaxRecordBytes + 1, 0, [](char c, size_t) { return IsSpace(c); },
      " \t\r\n"};

 private:
  void Line(std::string_view line, int number) override {
    if (IsSpaceOnly(line)) return End();
    if (IsComment(line)) return;
    block_.Add(line, number);
  }
  void End() override {
    if (block_.lines.empty()) return;
    blocks_.Read(block_);
    block_.Clear();
  }

  BlockReader blocks_;
  Block block_;
};

}  // namespace

void WriteGiftQuestion(const ExchangeQuestion& question, bool first,
                       ExportOut& out) {
  if (!first) out.Put('\n');
  const bool true_false = question.kind == QuestionKind::kTrueFalse;
  out.Put(true_false ? "::TF " : "::MC ");
  out.PutNumber(question.code);
  out.Put(":: ");
  out.PutCp437(question.text, kEscaped);
  out.Put(" {");
  if (true_false) {
    out.Put(question.answer);
  } else {
    for (size_t i = 0; i < question.choices.size(); ++i) {
      if (i > 0) out.Put(' ');
      out.Put(question.answer == static_cast<char>('a' + i) ? '=' : '~');
      out.PutCp437(question.choices[i], kEscaped);
    }
  }
  out.Put("}\n");
}

std::string WriteGift(const std::vector<ExchangeQuestion>& questions) {
  return WrittenText(questions, nullptr, WriteGiftQuestion);
}

std::optional<std::string> WhyGiftCannotHold(const ExchangeQuestion& question) {
  // Only a text that is empty or begins with a blank, '[' or '%' can be
  // misread: most are passed on their first byte.
  const auto may_be_misread = [](std::string_view text) {
    return text.empty() || text[0] == ' ' || text[0] == '[' || text[0] == '%';
  };
  if (may_be_misread(question.text)) {
    if (auto why = WhyMisread(question.text, -1)) return why;
  }
  for (size_t i = 0; i < question.choices.size(); ++i) {
    if (!may_be_misread(question.choices[i])) continue;
    if (auto why = WhyMisread(question.choices[i], static_cast<int>(i))) {
      return why;
    }
  }
  return std::nullopt;
}

std::unique_ptr<FormatReader> MakeGiftReader(QuestionSink& into) {
  return std::make_unique<GiftReader>(into);
}

ParsedQuestions ParseGift(std::string_view utf8) {
  return ReadWhole(MakeGiftReader, utf8);
}

}  // namespace talno
