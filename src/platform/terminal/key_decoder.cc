#include "platform/terminal/key_decoder.h"

#include <cstring>
#include <utility>

#include "platform/cp437.h"

namespace talno {
namespace {

constexpr uint8_t kEsc = 0x1B;

std::vector<uint8_t> Extended(int scan_code) {
  return {0, static_cast<uint8_t>(scan_code)};
}

// A control sequence (ESC [) ends with a byte 64 to 126; its parameters and
// intermediates are 32 to 63.
bool IsFinalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameterByte(uint8_t byte) { return byte >= 0x20 && byte < 0x40; }

}  // namespace

std::vector<KeySequence> TerminalKeySequences(
    const std::function<std::string(const char* capability)>& lookup) {
  // Keypad keys (a1 ... c3) count as their arrows and page keys.
  static const struct {
    const char* capability;
    int scan_code;  // 0: `code` is a one-byte key
    uint8_t code;
  } kKeys[] = {
      {"kbs", 0, 8},    {"kent", 0, 13},  {"kcbt", 15, 0},  {"khome", 71, 0},
      {"ka1", 71, 0},   {"kcuu1", 72, 0}, {"kpp", 73, 0},   {"ka3", 73, 0},
      {"kcub1", 75, 0}, {"kb2", 76, 0},   {"kcuf1", 77, 0}, {"kend", 79, 0},
      {"kc1", 79, 0},   {"kcud1", 80, 0}, {"knp", 81, 0},   {"kc3", 81, 0},
      {"kich1", 82, 0}, {"kdch1", 83, 0}, {"kf1", 59, 0},   {"kf2", 60, 0},
      {"kf3", 61, 0},   {"kf4", 62, 0},   {"kf5", 63, 0},   {"kf6", 64, 0},
      {"kf7", 65, 0},   {"kf8", 66, 0},   {"kf9", 67, 0},   {"kf10", 68, 0},
      {"kf11", 133, 0}, {"kf12", 134, 0},
  };
  std::vector<KeySequence> sequences;
  for (const auto& key : kKeys) {
    std::string bytes = lookup(key.capability);
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != kEsc) continue;
    std::vector<uint8_t> codes = key.scan_code != 0
                                     ? Extended(key.scan_code)
                                     : std::vector<uint8_t>{key.code};
    sequences.push_back({std::move(bytes), std::move(codes)});
  }
  return sequences;
}

std::vector<uint8_t> DosAltKeyCodes(char32_t ch) {
  // Scan codes of the letter keys, row by row of the keyboard.
  static constexpr struct {
    const char* keys;
    int first_scan_code;
  } kRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  if (ch >= '1' && ch <= '9') return Extended(120 + static_cast<int>(ch - '1'));
  if (ch == '0') return Extended(129);
  char letter = 0;
  if (ch >= 'a' && ch <= 'z') letter = static_cast<char>(ch);
  if (ch >= 'A' && ch <= 'Z') letter = static_cast<char>(ch - 'A' + 'a');
  if (letter == 0) return {};
  for (const auto& row : kRows) {
    const char* at = std::strchr(row.keys, letter);
    if (at != nullptr) {
      return Extended(row.first_scan_code + static_cast<int>(at - row.keys));
    }
  }
  return {};
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences)
    : sequences_(std::move(sequences)), utf8_(true) {}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences,
                       const ByteCharacters& high_bytes)
    : sequences_(std::move(sequences)), utf8_(false), high_bytes_(high_bytes) {}

// Feed, Byte, EscapeByte and SettleEscape call each other when an escape
// sequence turns out to be no key and its bytes are taken again. The depth is
// bounded: each round takes again fewer bytes than the longest sequence the
// terminal lists.
// NOLINTNEXTLINE(misc-no-recursion): bounded, as said above.
void KeyDecoder::Feed(std::string_view bytes, std::vector<uint8_t>& codes) {
  for (char byte : bytes) Byte(static_cast<uint8_t>(byte), codes);
}

// NOLINTNEXTLINE(misc-no-recursion): bounded, as said at Feed.
void KeyDecoder::Byte(uint8_t byte, std::vector<uint8_t>& codes) {
  if (!escape_.empty()) {
    EscapeByte(byte, codes);
    return;
  }
  if (missing_ > 0) {
    if (byte >= low_ && byte <= high_) {
      partial_ = (partial_ << 6) | (byte & 0x3F);
      low_ = 0x80;
      high_ = 0xBF;
      if (--missing_ == 0) Character(partial_, codes);
      return;
    }
    missing_ = 0;  // the bytes so far do not decode; this one starts anew
    low_ = 0x80;
    high_ = 0xBF;
  }
  if (byte == kEsc) {
    escape_.assign(1, static_cast<char>(kEsc));
    return;
  }
  if (byte < 0x80) {
    Character(byte, codes);
    return;
  }
  if (!utf8_) {
    const char32_t ch = high_bytes_[byte - 0x80];
    if (ch != 0) Character(ch, codes);
    return;
  }
  StartCharacter(byte);
}

// A lead byte, with the range its first continuation byte must fall in so
// that no character has two forms and no surrogate gets through.
void KeyDecoder::StartCharacter(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    partial_ = byte & 0x1F;
    missing_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    partial_ = byte & 0x0F;
    missing_ = 2;
    if (byte == 0xE0) low_ = 0xA0;
    if (byte == 0xED) high_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    partial_ = byte & 0x07;
    missing_ = 3;
    if (byte == 0xF0) low_ = 0x90;
    if (byte == 0xF4) high_ = 0x8F;
  }  // else a byte that begins nothing: dropped
}

void KeyDecoder::Character(char32_t ch, std::vector<uint8_t>& codes) {
  if (ch == 127 || ch == 8) {
    codes.push_back(8);  // Backspace, as DEL or ^H
  } else if (ch == 0) {
    const std::vector<uint8_t> ctrl_at = Extended(3);  // Ctrl-@
    codes.insert(codes.end(), ctrl_at.begin(), ctrl_at.end());
  } else if (ch < 32) {
    codes.push_back(static_cast<uint8_t>(ch));
  } else {
    const int byte = UnicodeToCp437(ch);
    if (byte >= 0) {
      codes.push_back(static_cast<uint8_t>(byte));
    } else if (const auto form = NearestCp437Form(ch)) {
      codes.insert(codes.end(), form->begin(), form->end());
    }
  }
}

bool KeyDecoder::IsPrefix(std::string_view bytes) const {
  for (const KeySequence& sequence : sequences_) {
    if (sequence.bytes.size() > bytes.size() &&
        std::string_view(sequence.bytes).substr(0, bytes.size()) == bytes) {
      return true;
    }
  }
  return false;
}

// NOLINTNEXTLINE(misc-no-recursion): bounded, as said at Feed.
void KeyDecoder::EscapeByte(uint8_t byte, std::vector<uint8_t>& codes) {
  escape_ += static_cast<char>(byte);
  for (const KeySequence& sequence : sequences_) {
    if (sequence.bytes == escape_) {
      codes.insert(codes.end(), sequence.codes.begin(), sequence.codes.end());
      escape_.clear();
      return;
    }
  }
  if (IsPrefix(escape_)) return;
  if (escape_[1] == '[') {
    // A control sequence of a key the terminal description does not list:
    // it types nothing. A byte that cannot be part of one ends it and counts
    // on its own.
    if (escape_.size() == 2 || IsParameterByte(byte)) return;
    escape_.clear();
    if (!IsFinalByte(byte)) Byte(byte, codes);
    return;
  }
  SettleEscape(codes);
}

void KeyDecoder::EscapeTimeout(std::vector<uint8_t>& codes) {
  if (escape_.empty()) return;
  if (escape_.size() == 1) {
    escape_.clear();
    codes.push_back(kEsc);
    return;
  }
  SettleEscape(codes);
}

// NOLINTNEXTLINE(misc-no-recursion): bounded, as said at Feed.
void KeyDecoder::SettleEscape(std::vector<uint8_t>& codes) {
  const std::string held = std::move(escape_);
  escape_.clear();
  std::string_view rest = std::string_view(held).substr(1);
  const std::vector<uint8_t> alt =
      DosAltKeyCodes(static_cast<uint8_t>(rest.front()));
  if (!alt.empty()) {
    codes.insert(codes.end(), alt.begin(), alt.end());
    rest.remove_prefix(1);
  } else {
    codes.push_back(kEsc);
  }
  Feed(rest, codes);
}

}  // namespace talno
