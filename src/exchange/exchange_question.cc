#include "exchange/exchange_question.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "exchange/byte_scan.h"
#include "platform/cp437.h"
#include "platform/files/line_scan.h"

namespace talno {
namespace {

// Decodes the UTF-8 character at `i`, moving `i` past it. False for bytes
// that are not a well-formed character (stray continuation bytes, overlong
// forms, surrogates, values beyond U+10FFFF, a cut-off sequence).
bool NextCharacter(std::string_view utf8, size_t& i, char32_t& ch) {
  const auto lead = static_cast<uint8_t>(utf8[i]);
  int extra = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    ch = lead;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    ch = lead & 0x1F;
    extra = 1;
    least = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    ch = lead & 0x0F;
    extra = 2;
    least = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    ch = lead & 0x07;
    extra = 3;
    least = 0x10000;
  } else {
    return false;
  }
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= utf8.size()) return false;
    const auto next = static_cast<uint8_t>(utf8[i]);
    if ((next & 0xC0) != 0x80) return false;
    ch = (ch << 6) | (next & 0x3F);
  }
  return ch >= least && ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
}

// "U+00E9": at least four hex digits.
std::string CodePoint(char32_t ch) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (char32_t rest = ch; rest != 0 || hex.size() < 4; rest >>= 4) {
    hex.insert(hex.begin(), kDigits[rest & 0xF]);
  }
  return "U+" + hex;
}

std::string LengthReason(std::string_view what, size_t length) {
  return std::string(what) + " is " + std::to_string(length) +
         " characters long; at most 126 can be typed";
}

// "the question", or "choice a" for the choice of index 0.
std::string TextName(int choice) {
  if (choice < 0) return "the question";
  return std::string("choice ") + static_cast<char>('a' + choice);
}

// Converts one text of a draft (the question's, or that of the choice of
// index `choice`), or gives the refusal for it.
bool ConvertText(std::string_view utf8, int line, int choice,
                 std::string& cp437, int& replaced, QuestionSink& into) {
  if (auto why = WhyNotTypeable(utf8, cp437, &replaced)) {
    into.Refuse({line, TextName(choice) + ": " + *why});
    return false;
  }
  if (cp437.size() > kMaxTypedLength) {
    into.Refuse({line, LengthReason(TextName(choice), cp437.size())});
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> WhyNotTypeable(std::string_view utf8,
                                          std::string& cp437, int* replaced) {
  cp437.clear();
  size_t i = 0;
  while (i < utf8.size()) {
    // Printable ASCII is its own code page 437 byte: the common case, taken
    // a run at a time.
    if (const size_t run = PrintableAsciiRun(utf8.substr(i)); run > 0) {
      cp437.append(utf8.substr(i, run));
      i += run;
      continue;
    }
    char32_t ch = 0;
    if (!NextCharacter(utf8, i, ch)) return "bytes that are not UTF-8";
    if (ch == '\n' || ch == '\r') {
      return std::string(
          "a line break, which a question cannot hold (it is "
          "one line)");
    }
    if (ch < 32 || ch == 127 || (ch >= 0x80 && ch < 0xA0)) {
      return "the control character " + CodePoint(ch) +
             ", which cannot be typed";
    }
    const int byte = UnicodeToCp437(ch);
    if (byte < 0) {
      if (const auto form = NearestCp437Form(ch)) {
        cp437 += *form;
        if (replaced != nullptr) ++*replaced;
        continue;
      }
      std::string shown;
      AppendUtf8(ch, shown);
      return "the character " + shown + " (" + CodePoint(ch) +
             ") is outside code page 437";
    }
    cp437 += static_cast<char>(byte);
  }
  return std::nullopt;
}

namespace {

// Sets the answer of a multiple-choice question to the letter of the one
// right choice of its draft; or says why the draft cannot be a question.
std::optional<std::string> TakeRightChoice(const DraftQuestion& draft,
                                           ExchangeQuestion& question) {
  const size_t count = draft.choices.size();
  if (count < 3 || count > 5) {
    return std::to_string(count) + (count == 1 ? " choice" : " choices") +
           "; a question has 3 to 5";
  }
  int right = 0;
  for (size_t i = 0; i < count; ++i) {
    if (draft.choices[i].right) {
      ++right;
      question.answer = static_cast<char>('a' + i);
    }
  }
  if (right != 1) {
    return (right == 0 ? std::string("no") : std::to_string(right)) +
           (right == 1 ? " right answer" : " right answers") +
           "; a question has exactly one";
  }
  return std::nullopt;
}

}  // namespace

void DraftChecker::Add(const DraftQuestion& draft, QuestionSink& into) {
  ExchangeQuestion& question = question_;
  question.kind = draft.kind;
  question.line = draft.line;
  question.code = 0;
  question.replaced = 0;
  if (draft.kind == QuestionKind::kMultipleChoice) {
    if (std::optional<std::string> why = TakeRightChoice(draft, question)) {
      into.Refuse({draft.line, std::move(*why)});
      return;
    }
  } else {
    question.answer = draft.true_answer ? 'T' : 'F';
  }
  if (!ConvertText(draft.text, draft.text_line, -1, question.text,
                   question.replaced, into)) {
    return;
  }
  question.choices.resize(draft.choices.size());
  for (size_t i = 0; i < draft.choices.size(); ++i) {
    if (!ConvertText(draft.choices[i].text, draft.choices[i].line,
                     static_cast<int>(i), question.choices[i],
                     question.replaced, into)) {
      return;
    }
  }
  into.Take(question);
}

void AddDraft(const DraftQuestion& draft, QuestionSink& into) {
  DraftChecker().Add(draft, into);
}

std::string OverlongReason(std::string_view what) {
  return std::string(what) + " takes more than " +
         std::to_string(kMaxRecordBytes / 1024) +
         " KiB, far more than a question of the bank can hold";
}

namespace {

// A byte below 32, or 127, shows as a glyph on the screen, but it is a
// control code in the bank: written as its glyph it would not read back (an
// import refuses those glyphs, since one of them would be a line end or the end
// mark).
std::optional<std::string> WhyControlCode(std::string_view text) {
  if (!HoldsControlCode(text)) return std::nullopt;
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 32 || byte == 127) {
      return "it holds the control code " + std::to_string(byte) +
             ", which no exchange file can carry";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WhyNotWritable(const ExchangeQuestion& question) {
  if (std::optional<std::string> why = WhyControlCode(question.text)) {
    return why;
  }
  for (const std::string& choice : question.choices) {
    if (std::optional<std::string> why = WhyControlCode(choice)) return why;
  }
  return WhyShapeNotWritable(question);
}

std::optional<std::string> WhyShapeNotWritable(
    const ExchangeQuestion& question) {
  if (question.kind == QuestionKind::kTrueFalse) {
    if (question.answer == 'T' || question.answer == 'F') return std::nullopt;
    return "its answer is not T or F";
  }
  const size_t count = question.choices.size();
  if (count < 3 || count > 5) return "its choice count is not 3, 4 or 5";
  if (question.answer < 'a' ||
      static_cast<size_t>(question.answer - 'a') >= count) {
    return "its answer names none of its choices";
  }
  return std::nullopt;
}

std::string_view ByteOrderMarkFilter::Pass(std::string_view bytes) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (done_) return bytes;
  if (held_.empty() && bytes.size() >= kMark.size()) {
    done_ = true;
    if (bytes.starts_with(kMark)) bytes.remove_prefix(kMark.size());
    return bytes;
  }
  // A mark cut between pieces: gather its bytes first.
  while (!bytes.empty() && held_.size() < kMark.size()) {
    held_ += bytes.front();
    bytes.remove_prefix(1);
    if (!kMark.starts_with(held_)) break;
  }
  if (held_.size() < kMark.size() && kMark.starts_with(held_)) return {};
  done_ = true;
  if (held_ == kMark) held_.clear();
  held_.append(bytes);
  return held_;
}

std::string_view ByteOrderMarkFilter::Finish() {
  if (done_) return {};
  done_ = true;
  return held_;
}

ParsedQuestions ReadWhole(ReaderMaker make, std::string_view utf8) {
  ParsedQuestions parsed;
  const std::unique_ptr<FormatReader> reader = make(parsed);
  reader->Feed(utf8);
  reader->Finish();
  return parsed;
}

size_t PrintableAsciiRun(std::string_view text) {
  using line_scan::Lanes;
  const char* const at = text.data();
  const size_t size = text.size();
  constexpr auto kWidth = static_cast<size_t>(line_scan::kLanes);
  // A byte outside 32 to 126 is above 94 once 32 is taken off (the bytes
  // below 32 wrap round to 224 and up).
  const auto outside = [](Lanes bytes) {
    return (Lanes)((Lanes)(bytes - 32) > 94);
  };
  if (size >= kWidth) {
    size_t i = 0;
    for (; i + kWidth <= size; i += kWidth) {
      const int lane = line_scan::FirstLane(outside(line_scan::Load(at + i)));
      if (lane < line_scan::kLanes) return i + static_cast<size_t>(lane);
    }
    if (i == size) return size;
    // The last bytes in a lane that overlaps printable ones already seen,
    // so that its first hit is past them.
    const int lane =
        line_scan::FirstLane(outside(line_scan::Load(at + size - kWidth)));
    return size - kWidth + static_cast<size_t>(lane);
  }
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const auto word_outside = [](const char* from) {
    uint64_t word = 0;
    std::memcpy(&word, from, 8);
    // A byte below 32, or above 126, sets its high bit in one of these.
    const uint64_t below = (word - 32 * kOnes) & ~word & kHighs;
    const uint64_t above = ((word + kOnes) | word) & kHighs;
    return (below | above) != 0;
  };
  // 8 to 15 bytes: the first eight and the last eight as words, then the
  // bytes themselves only where one of them holds a hit.
  if (size >= 8 && !word_outside(at) && !word_outside(at + size - 8)) {
    return size;
  }
  size_t i = 0;
  while (i < size && static_cast<unsigned char>(at[i]) >= 32 &&
         static_cast<unsigned char>(at[i]) < 127) {
    ++i;
  }
  return i;
}

namespace {

// The first LF in [from, to) that ends the span or comes before a byte of
// `first`, or `to`: sixteen bytes at a time, so that lines that cannot
// matter are passed in bulk.
const char* NextLineBefore(const char* from, const char* to,
                           std::string_view first) {
  using line_scan::Lanes;
  while (to - from > line_scan::kLanes) {
    const Lanes next = line_scan::Load(from + 1);
    Lanes starts = {};
    for (const char c : first) starts |= (Lanes)(next == c);
    const int lane =
        line_scan::FirstLane((Lanes)(line_scan::Load(from) == '\n') & starts);
    if (lane < line_scan::kLanes) return from + lane;
    from += line_scan::kLanes;
  }
  for (; from < to; ++from) {
    if (*from == '\n' &&
        (from + 1 == to || first.find(from[1]) != std::string_view::npos)) {
      return from;
    }
  }
  return to;
}

}  // namespace

size_t LineCutter::Scan(std::string_view bytes) {
  size_t last = std::string_view::npos;
  const char* const at = bytes.data();
  const char* const to = at + bytes.size();
  const char* from = at;
  while (from < to) {
    // The line's first bytes by the rule, then on to its end.
    while (ok_ && seen_ < rule_.prefix && from < to && *from != '\n') {
      ok_ = rule_.byte_ok(*from++, seen_++);
    }
    if (from == to) break;
    const char* lf = static_cast<const char*>(
        std::memchr(from, '\n', static_cast<size_t>(to - from)));
    if (lf == nullptr) break;
    if (ok_ && seen_ >= rule_.least) last = static_cast<size_t>(lf - at) + 1;
    if (!ok_ || seen_ < rule_.least) {
      // Lines that begin otherwise than a boundary's can are passed.
      lf = NextLineBefore(lf, to, rule_.first);
      if (lf == to) {
        ok_ = false;
        break;
      }
    }
    Restart();
    from = lf + 1;
  }
  return last;
}

bool LineCutter::Ends(std::string_view line) const {
  const size_t take = std::min(line.size(), rule_.prefix);
  if (take < rule_.least) return false;
  for (size_t k = 0; k < take; ++k) {
    if (!rule_.byte_ok(line[k], k)) return false;
  }
  return true;
}

size_t LineCutter::LastBoundary(std::string_view bytes) {
  Restart();
  const char* const at = bytes.data();
  const void* lf = ::memrchr(at, '\n', bytes.size());
  while (lf != nullptr) {
    const auto end = static_cast<size_t>(static_cast<const char*>(lf) - at);
    const void* before = ::memrchr(at, '\n', end);
    const size_t start =
        before == nullptr
            ? 0
            : static_cast<size_t>(static_cast<const char*>(before) - at) + 1;
    if (Ends(bytes.substr(start, end - start))) return end + 1;
    lf = before;
  }
  return std::string_view::npos;
}

bool IsSpaceOnly(std::string_view text) {
  for (const char c : text) {
    if (!IsSpace(c)) return false;
  }
  return true;
}

std::string_view KindName(QuestionKind kind) {
  return kind == QuestionKind::kTrueFalse ? "true/false" : "multiple-choice";
}

}  // namespace talno
