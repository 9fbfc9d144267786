// The key decoder on arbitrary bytes from the terminal, UTF-8 or a one-byte
// character set, Esc sequences included. Properties: the codes do not depend
// on how the bytes were cut into reads; a 0 is always followed by its scan
// code; and where no Esc came, every plain printable byte typed arrives, in
// order, and other printable codes only for characters beyond ASCII (their
// nearest code page 437 forms): none at all when every byte is ASCII.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/terminal/key_decoder.h"

namespace talno::fuzz {
namespace {

// The key strings of an xterm-like terminal description.
std::vector<KeySequence> Sequences() {
  static const std::map<std::string, std::string> kKeys = {
      {"kcuu1", "\x1bOA"},  {"kcud1", "\x1bOB"},  {"kcuf1", "\x1bOC"},
      {"kcub1", "\x1bOD"},  {"khome", "\x1bOH"},  {"kend", "\x1bOF"},
      {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"}, {"kpp", "\x1b[5~"},
      {"knp", "\x1b[6~"},   {"kf1", "\x1bOP"},    {"kf2", "\x1bOQ"},
      {"kf5", "\x1b[15~"},  {"kf10", "\x1b[21~"}, {"kf12", "\x1b[24~"},
      {"kcbt", "\x1b[Z"},   {"kbs", "\x7f"}};
  return TerminalKeySequences([](const char* name) {
    const auto found = kKeys.find(name);
    return found == kKeys.end() ? std::string() : found->second;
  });
}

// Latin-1 as the one-byte character set.
KeyDecoder::ByteCharacters Latin1() {
  KeyDecoder::ByteCharacters high{};
  for (size_t i = 0; i < high.size(); ++i) {
    high[i] = static_cast<char32_t>(0x80 + i);
  }
  return high;
}

KeyDecoder MakeDecoder(bool utf8) {
  static const std::vector<KeySequence> kSequences = Sequences();
  static const KeyDecoder::ByteCharacters kLatin1 = Latin1();
  return utf8 ? KeyDecoder(kSequences) : KeyDecoder(kSequences, kLatin1);
}

bool IsPrintable(uint8_t code) { return code >= 32 && code <= 126; }

// The printable codes among `codes`, scan codes (after a 0) left out; false
// when a 0 has no scan code after it.
bool PrintableCodes(const std::vector<uint8_t>& codes, std::string& printable) {
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == 0) {
      if (++i == codes.size()) return false;
    } else if (IsPrintable(codes[i])) {
      printable += static_cast<char>(codes[i]);
    }
  }
  return true;
}

}  // namespace
}  // namespace talno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talno;
  using namespace talno::fuzz;
  if (size < 2) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const size_t cut = 1 + data[1] % 7;  // the size of each read
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2),
                               size - 2);

  std::vector<uint8_t> whole;
  KeyDecoder at_once = MakeDecoder(utf8);
  at_once.Feed(bytes, whole);
  at_once.EscapeTimeout(whole);

  std::vector<uint8_t> pieces;
  KeyDecoder in_reads = MakeDecoder(utf8);
  for (size_t at = 0; at < bytes.size(); at += cut) {
    in_reads.Feed(bytes.substr(at, cut), pieces);
  }
  in_reads.EscapeTimeout(pieces);
  Expect(pieces == whole, "the codes depend on how the bytes were read");
  Expect(!in_reads.EscapeHeld(), "an Esc is held after the escape delay");

  std::string printable;
  Expect(PrintableCodes(whole, printable), "a 0 without its scan code");
  if (bytes.find('\x1b') == std::string_view::npos) {
    std::string typed;
    bool ascii = true;
    for (const char c : bytes) {
      if (IsPrintable(static_cast<uint8_t>(c))) typed += c;
      ascii = ascii && static_cast<uint8_t>(c) < 0x80;
    }
    size_t found = 0;
    for (const char c : printable) {
      if (found < typed.size() && c == typed[found]) ++found;
    }
    Expect(found == typed.size(), "a printable byte lost");
    Expect(!ascii || printable == typed, "a printable code made up");
  }
  return 0;
}
