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
// inside a text read as one blank.
#include "exchange/gift_format.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/cp437.h"

namespace talno {
namespace {

constexpr std::string_view kSpecial = "~=#{}:\\";
constexpr size_t kNone = std::string_view::npos;

// ------------------------------------------------------------------ writing

std::string Escaped(std::string_view cp437) {
  std::string out;
  for (const char c : Cp437ToUtf8(cp437)) {
    if (kSpecial.find(c) != kNone) out += '\\';
    out += c;
  }
  return out;
}

std::string GiftQuestion(const ExchangeQuestion& question) {
  const bool true_false = question.kind == QuestionKind::kTrueFalse;
  std::string out = std::string("::") + (true_false ? "TF " : "MC ") +
                    std::to_string(question.code) +
                    ":: " + Escaped(question.text) + " {";
  if (true_false) {
    out += question.answer;
  } else {
    for (size_t i = 0; i < question.choices.size(); ++i) {
      if (i > 0) out += ' ';
      out += question.answer == static_cast<char>('a' + i) ? '=' : '~';
      out += Escaped(question.choices[i]);
    }
  }
  return out + "}\n";
}

// ------------------------------------------------------------------ reading

// One question's lines, joined by LF, and the file's line number of each.
struct Block {
  std::string text;
  std::vector<int> lines;

  int LineAt(size_t pos) const {
    size_t index = 0;
    for (size_t i = 0; i < pos && i < text.size(); ++i) {
      if (text[i] == '\n') ++index;
    }
    return lines[index];
  }
};

bool IsComment(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsSpace(line[i])) ++i;
  return line.substr(i).starts_with("//");
}

std::vector<Block> SplitBlocks(std::string_view utf8) {
  std::vector<Block> blocks;
  bool open = false;
  const std::vector<std::string_view> lines = SplitLines(utf8);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsSpaceOnly(lines[i])) {
      open = false;
      continue;
    }
    if (IsComment(lines[i])) continue;
    if (!open) blocks.emplace_back();
    open = true;
    Block& block = blocks.back();
    if (!block.lines.empty()) block.text += '\n';
    block.text += lines[i];
    block.lines.push_back(static_cast<int>(i + 1));
  }
  return blocks;
}

// The first `what` at or after `from` that no backslash escapes.
size_t FindUnescaped(std::string_view s, size_t from, std::string_view what) {
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
      continue;
    }
    if (s.substr(i).starts_with(what)) return i;
  }
  return kNone;
}

size_t SkipSpace(std::string_view s, size_t pos) {
  while (pos < s.size() && IsSpace(s[pos])) ++pos;
  return pos;
}

// Whitespace around a text dropped, and a run of whitespace holding a line
// break inside it read as one blank.
std::string Trimmed(std::string_view raw) {
  size_t begin = SkipSpace(raw, 0);
  size_t end = raw.size();
  while (end > begin && IsSpace(raw[end - 1])) --end;
  std::string out;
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
  return out;
}

// A text as export wrote it: at most one blank dropped on each side where
// the writer puts one. A text that has been edited onto several lines, or
// with tabs, is trimmed the usual way.
std::string Exactly(std::string_view raw, bool blank_before, bool blank_after) {
  if (raw.find_first_of("\t\r\n") != kNone) return Trimmed(raw);
  if (blank_before && raw.starts_with(' ')) raw.remove_prefix(1);
  if (blank_after && raw.ends_with(' ')) raw.remove_suffix(1);
  return std::string(raw);
}

std::string Unescaped(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      const char next = raw[i + 1];
      if (kSpecial.find(next) != kNone) {
        out += next;
        ++i;
        continue;
      }
      if (next == 'n') {
        out += '\n';  // refused later: a question is one line
        ++i;
        continue;
      }
    }
    out += raw[i];
  }
  return out;
}

// The names export gives: "TF 12", "MC 7".
bool IsExportName(std::string_view name) {
  if (!(name.starts_with("TF ") || name.starts_with("MC "))) return false;
  if (name.size() == 3) return false;
  for (const char c : name.substr(3)) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

// T, TRUE, F or FALSE in any case, perhaps followed by feedback.
bool ReadTrueFalseAnswer(std::string_view answers, bool& value) {
  size_t end = 0;
  while (end < answers.size() && answers[end] != '#' && !IsSpace(answers[end]))
    ++end;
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

// The character an HTML character reference (the name between & and ;)
// stands for, or 0 for one not known.
char32_t ReferencedCharacter(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    char32_t ch;
  } kNamed[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
  for (const auto& named : kNamed) {
    if (name == named.name) return named.ch;
  }
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string digits(name.substr(hex ? 2 : 1));
  if (digits.empty() || digits.size() > 7) return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
  if (*end != 0 || value == 0 || value > 0x10FFFF) return 0;
  return static_cast<char32_t>(value);
}

// Whether a tag (what stands between < and >) marks words inside a line,
// as <b> or </span> do, rather than breaking it, as <p> or <br> do.
bool IsInlineTag(std::string_view tag) {
  if (tag.starts_with('/')) tag.remove_prefix(1);
  std::string name;
  for (const char c : tag) {
    if (std::isalpha(static_cast<unsigned char>(c)) == 0) break;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  static constexpr std::string_view kInline[] = {
      "a", "b",     "big",  "code",   "em",  "font", "i",  "mark",
      "s", "small", "span", "strong", "sub", "sup",  "tt", "u"};
  for (const std::string_view known : kInline) {
    if (name == known) return true;
  }
  return false;
}

// Each run of whitespace as one blank, none at the edges.
std::string CollapsedSpaces(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (!IsSpace(c)) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The words an HTML text shows: tags dropped (one that breaks a line, such
// as <p> or <br>, stands for a blank),
// character references decoded, each run of whitespace read as one blank,
// none at the edges. A reference not known is kept as it is written.
std::string HtmlText(std::string_view html) {
  std::string decoded;
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      const size_t close = html.find('>', i);
      if (close != kNone) {
        if (!IsInlineTag(html.substr(i + 1, close - i - 1))) decoded += ' ';
        i = close;
        continue;
      }
    }
    if (html[i] == '&') {
      const size_t semicolon = html.find(';', i);
      if (semicolon != kNone && semicolon - i <= 10) {
        const char32_t ch =
            ReferencedCharacter(html.substr(i + 1, semicolon - i - 1));
        if (ch != 0) {
          AppendUtf8(ch, decoded);
          i = semicolon;
          continue;
        }
      }
    }
    decoded += html[i];
  }
  return CollapsedSpaces(decoded);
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

// Cuts a leading weight, %50%, off an answer: a positive one makes it right,
// one between 0 and 100 is partial credit.
void TakeWeight(Item& item) {
  const size_t start = SkipSpace(item.raw, 0);
  if (start >= item.raw.size() || item.raw[start] != '%') return;
  const size_t close = item.raw.find('%', start + 1);
  if (close == kNone) return;
  const std::string_view written =
      item.raw.substr(start + 1, close - start - 1);
  const double percent = std::strtod(std::string(written).c_str(), nullptr);
  item.weighted_right = percent > 0;
  if (percent > 0 && percent < 100) item.partial = written;
  item.pos += close + 1;
  item.raw = item.raw.substr(close + 1);
  item.has_extras = true;
}

std::vector<Item> SplitItems(std::string_view answers, bool exact) {
  std::vector<Item> items;
  const size_t general = FindUnescaped(answers, 0, "####");
  if (general != kNone) answers = answers.substr(0, general);
  size_t pos = FindUnescaped(answers, 0, "=");
  const size_t tilde = FindUnescaped(answers, 0, "~");
  if (tilde < pos) pos = tilde;
  while (pos != kNone) {
    size_t next = kNone;
    for (size_t i = pos + 1; i < answers.size(); ++i) {
      if (answers[i] == '\\') {
        ++i;
      } else if (answers[i] == '=' || answers[i] == '~') {
        next = i;
        break;
      }
    }
    Item item{answers[pos],
              pos + 1,
              answers.substr(pos + 1, next == kNone ? kNone : next - pos - 1),
              false,
              false,
              {}};
    const size_t feedback = FindUnescaped(item.raw, 0, "#");
    if (feedback != kNone) {
      item.raw = item.raw.substr(0, feedback);
      item.has_extras = true;
    }
    if (!exact) TakeWeight(item);
    items.push_back(item);
    pos = next;
  }
  return items;
}

class BlockReader {
 public:
  BlockReader(const Block& block, ParsedQuestions& into)
      : block_(block), s_(block.text), into_(into) {}

  void Read() {
    size_t pos = SkipSpace(s_, 0);
    if (s_.substr(pos).starts_with("$CATEGORY:")) {
      const size_t end = s_.find('\n', pos);
      if (end == kNone) return;
      pos = SkipSpace(s_, end);
    }
    draft_.line = block_.LineAt(pos);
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
    draft_.text = Plain(
        Unescaped(exact ? Exactly(raw_text, true, true) : Trimmed(raw_text)));
    draft_.text_line = block_.LineAt(pos + SkipSpace(raw_text, 0));
    ReadAnswers(open + 1, s_.substr(open + 1, close - open - 1), exact);
  }

 private:
  void Refuse(std::string reason) {
    into_.refusals.push_back({draft_.line, std::move(reason)});
  }

  // A text of a question marked [html], as the words it shows.
  std::string Plain(std::string text) const {
    return html_ ? HtmlText(text) : std::move(text);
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
      return AddDraft(draft_, into_);
    }
    if (trimmed.front() != '=' && trimmed.front() != '~') {
      return Refuse("answers that are neither T nor F nor led by = or ~");
    }
    const std::vector<Item> items = SplitItems(answers, exact);
    bool any_wrong_mark = false;
    bool any_arrow = false;
    for (const Item& item : items) {
      if (item.mark == '~') any_wrong_mark = true;
      if (FindUnescaped(item.raw, 0, "->") != kNone) any_arrow = true;
    }
    if (!any_wrong_mark) {
      return Refuse(any_arrow
                        ? "a matching question, which the bank cannot hold"
                        : "a short-answer question, which the bank cannot "
                          "hold");
    }
    draft_.kind = QuestionKind::kMultipleChoice;
    for (const Item& item : items) {
      if (!item.partial.empty()) {
        draft_.line = block_.LineAt(at + item.pos);
        return Refuse("an answer worth " + std::string(item.partial) +
                      "%: partial credit, which the bank cannot hold (one "
                      "right answer, the others wrong)");
      }
    }
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& item = items[i];
      const bool last = i + 1 == items.size();
      const bool exact_item = exact && !item.has_extras;
      DraftQuestion::Choice choice;
      choice.text = Plain(Unescaped(exact_item ? Exactly(item.raw, false, !last)
                                               : Trimmed(item.raw)));
      choice.line = block_.LineAt(at + item.pos + SkipSpace(item.raw, 0));
      choice.right = item.mark == '=' || item.weighted_right;
      draft_.choices.push_back(std::move(choice));
    }
    AddDraft(draft_, into_);
  }

  const Block& block_;
  std::string_view s_;
  ParsedQuestions& into_;
  DraftQuestion draft_;
  bool html_ = false;
};

}  // namespace

std::string WriteGift(const std::vector<ExchangeQuestion>& questions) {
  std::string out;
  for (size_t i = 0; i < questions.size(); ++i) {
    if (i > 0) out += '\n';
    out += GiftQuestion(questions[i]);
  }
  return out;
}

ParsedQuestions ParseGift(std::string_view utf8) {
  ParsedQuestions parsed;
  for (const Block& block : SplitBlocks(utf8)) {
    BlockReader(block, parsed).Read();
  }
  return parsed;
}

}  // namespace talno
