// Keys as the terminal sends them, turned into DOS key codes: bytes in,
// codes out, nothing else (no terminal, no clock). Printable characters
// arrive as their code page 437 code, decoded from UTF-8 (or from the
// locale's one-byte character set); one that code page 437 lacks arrives
// as its nearest form (NearestCp437Form: ’ as ', … as three full stops),
// or not at all when it has none; a byte that does not decode is dropped
// and nothing else with it; a character's bytes may come in any number of
// pieces. Key sequences (ESC and what follows) come from the terminal
// description; a control sequence it does not list types nothing; Esc with
// a letter or digit is Alt with it; a lone Esc is settled by the caller once
// the escape delay has passed.
#ifndef TALNO_PLATFORM_TERMINAL_KEY_DECODER_H_
#define TALNO_PLATFORM_TERMINAL_KEY_DECODER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talno {

// The bytes one key sends and its DOS codes (a key without a character code
// has two: 0 and its scan code).
struct KeySequence {
  std::string bytes;
  std::vector<uint8_t> codes;
};

// The sequences of the keys DOS knew, as the terminal description gives
// them: `lookup` returns the string of a key capability ("kcuu1", "kf1", ...)
// or "" when the terminal has none. Only strings that begin with ESC count.
std::vector<KeySequence> TerminalKeySequences(
    const std::function<std::string(const char* capability)>& lookup);

// The two codes of Alt held with a letter or digit, or empty.
std::vector<uint8_t> DosAltKeyCodes(char32_t ch);

class KeyDecoder {
 public:
  // Bytes 128 to 255 of a one-byte character set, as Unicode (0: none).
  using ByteCharacters = std::array<char32_t, 128>;

  // Input in UTF-8.
  explicit KeyDecoder(std::vector<KeySequence> sequences);
  // Input in a one-byte character set.
  KeyDecoder(std::vector<KeySequence> sequences,
             const ByteCharacters& high_bytes);

  // Takes bytes as they came and appends the codes of every key they end.
  void Feed(std::string_view bytes, std::vector<uint8_t>& codes);
  // Whether an Esc is held that more bytes could still make part of a key:
  // the caller waits the escape delay for them, then calls EscapeTimeout.
  bool EscapeHeld() const { return !escape_.empty(); }
  // No more bytes came in time: a lone Esc is Esc, Esc and a letter Alt with
  // it, anything else Esc followed by its bytes as typed.
  void EscapeTimeout(std::vector<uint8_t>& codes);

 private:
  void Byte(uint8_t byte, std::vector<uint8_t>& codes);
  // The first byte of a UTF-8 character of more than one byte.
  void StartCharacter(uint8_t byte);
  static void Character(char32_t ch, std::vector<uint8_t>& codes);
  void EscapeByte(uint8_t byte, std::vector<uint8_t>& codes);
  // Esc with the bytes after it, none of them a known key.
  void SettleEscape(std::vector<uint8_t>& codes);
  bool IsPrefix(std::string_view bytes) const;

  std::vector<KeySequence> sequences_;
  bool utf8_;
  ByteCharacters high_bytes_{};
  std::string escape_;    // ESC and the bytes after it, while undecided
  char32_t partial_ = 0;  // a UTF-8 character so far
  int missing_ = 0;       // its continuation bytes still to come
  uint8_t low_ = 0x80;    // range of the next continuation byte
  uint8_t high_ = 0xBF;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_TERMINAL_KEY_DECODER_H_
