// The typed-number reader (Console::ReadInt) on arbitrary keys, line
// editing included. Property: it reads the tokens of the lines the same keys
// type (as Console::ReadLn sees them), each as a model reads it: an optional
// sign, then decimal digits or "$" and hexadecimal digits, in 16 bits, the
// first 32 characters of a token counting; anything else is status 106.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/io_status.h"
#include "platform/terminal/console.h"
#include "platform/terminal/terminal.h"

namespace talno::fuzz {
namespace {

struct KeysEnded {};

// Hands out the input's bytes as keys, then ends the run.
class InputKeys : public Terminal {
 public:
  explicit InputKeys(std::string_view keys) : keys_(keys) {}
  uint8_t ReadKey(const ScreenModel& /*screen*/) override {
    if (keys_.empty()) throw KeysEnded{};
    const auto key = static_cast<uint8_t>(keys_.front());
    keys_.remove_prefix(1);
    return key;
  }
  void Pause(int /*milliseconds*/, const ScreenModel& /*screen*/) override {}

 private:
  std::string_view keys_;
};

std::optional<int16_t> ModelNumber(std::string_view token) {
  token = token.substr(0, 32);
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  int base = 10;
  if (!token.empty() && token[0] == '$') {
    base = 16;
    token.remove_prefix(1);
  }
  if (token.empty()) return std::nullopt;
  const std::string digits = "0123456789abcdef";
  long value = 0;
  for (const char c : token) {
    const char lower = (c >= 'A' && c <= 'F') ? static_cast<char>(c + 32) : c;
    const size_t digit = digits.find(lower);
    if (digit == std::string::npos || static_cast<int>(digit) >= base) {
      return std::nullopt;
    }
    value = value * base + static_cast<long>(digit);
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<int16_t>(value);
}

// The value and status of each ReadInt until the keys run out.
std::vector<std::pair<int16_t, int>> ReadNumbers(std::string_view keys) {
  InputKeys terminal(keys);
  IoStatus io;
  Console console(terminal, io);
  std::vector<std::pair<int16_t, int>> read;
  try {
    for (;;) {
      const int16_t value = console.ReadInt();
      read.emplace_back(value, io.Read());
    }
  } catch (const KeysEnded&) {
  }
  return read;
}

// The same keys read as whole lines.
std::vector<std::string> ReadLines(std::string_view keys) {
  InputKeys terminal(keys);
  IoStatus io;
  Console console(terminal, io);
  std::vector<std::string> lines;
  try {
    for (;;) lines.push_back(console.ReadLn());
  } catch (const KeysEnded&) {
  }
  return lines;
}

}  // namespace
}  // namespace talno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talno;
  using namespace talno::fuzz;
  const std::string_view keys(reinterpret_cast<const char*>(data), size);
  std::vector<std::pair<int16_t, int>> expected;
  for (const std::string& line : ReadLines(keys)) {
    size_t at = 0;
    while (at < line.size()) {
      if (static_cast<uint8_t>(line[at]) <= 32) {
        ++at;
        continue;
      }
      size_t end = at;
      while (end < line.size() && static_cast<uint8_t>(line[end]) > 32) ++end;
      const std::optional<int16_t> number =
          ModelNumber(std::string_view(line).substr(at, end - at));
      expected.emplace_back(number.value_or(0),
                            number ? kIoOk : kInvalidNumericFormat);
      at = end;
    }
  }
  Expect(ReadNumbers(keys) == expected,
         "ReadInt differs from the tokens of the lines typed");
  return 0;
}
