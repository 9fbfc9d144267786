// The text-file reads on arbitrary bytes: a short script of reads (the first
// bytes of the input) on a file holding the rest, the one-pass line skips
// among them. Each read is checked
// against a model of the file: bytes as stored up to the first character 26,
// then 26 for ever; lines end at a carriage return; a field holds at most
// 255 characters; a number is a sign and digits in 16 bits.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/files/file_host.h"
#include "platform/files/text_file.h"
#include "platform/io_status.h"

namespace talno::fuzz {
namespace {

constexpr char kFile[] = "text.dat";

// What TextFile should read: the bytes before the first 26, and where it is.
struct Model {
  std::string_view readable;
  size_t at = 0;

  bool AtEnd() const { return at >= readable.size(); }

  uint8_t ReadChar() {
    if (AtEnd()) return 26;
    return static_cast<uint8_t>(readable[at++]);
  }

  std::string_view ReadRestOfLine() {
    const std::string_view rest =
        readable.substr(std::min(at, readable.size()));
    const size_t length =
        std::min({rest.find('\r'), rest.size(), TextFile::kMaxField});
    at += length;
    return rest.substr(0, length);
  }

  void SkipLine() {
    const size_t cr = readable.find('\r', at);
    if (cr == std::string_view::npos) {
      at = readable.size();
      return;
    }
    at = cr + 1;
    if (at < readable.size() && readable[at] == '\n') ++at;
  }

  // SkipLines: that many SkipLines; the count of those that passed a CR.
  int64_t SkipLines(int64_t lines) {
    int64_t ended = 0;
    for (int64_t k = 0; k < lines; ++k) {
      if (readable.find('\r', at) != std::string_view::npos) ++ended;
      SkipLine();
    }
    return ended;
  }

  // PassLines: rounds of Eof, ReadChar and SkipLine; those begun.
  int64_t PassLines(int64_t lines) {
    int64_t begun = 0;
    for (; begun < lines && !AtEnd(); ++begun) {
      ReadChar();
      SkipLine();
    }
    return begun;
  }

  // TryReadInt: blanks and control characters skipped, then a token up to
  // the next of them; a number only as an optional sign and digits that fit
  // 16 bits. The end gives 0 and true.
  bool TryReadInt(int16_t& value) {
    value = 0;
    while (!AtEnd() && static_cast<uint8_t>(readable[at]) <= ' ') ++at;
    size_t end = at;
    while (end < readable.size() && static_cast<uint8_t>(readable[end]) > ' ') {
      ++end;
    }
    std::string_view token = readable.substr(at, end - at);
    at = end;
    if (token.empty()) return true;
    const bool negative = token[0] == '-';
    if (token[0] == '+' || token[0] == '-') token.remove_prefix(1);
    if (token.empty() || !std::all_of(token.begin(), token.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
      return false;
    }
    long long magnitude = 0;
    const auto [stop, error] =
        std::from_chars(token.data(), token.data() + token.size(), magnitude);
    if (error != std::errc() || stop != token.data() + token.size()) {
      return false;  // more digits than any 16-bit number has
    }
    const long long number = negative ? -magnitude : magnitude;
    if (number < INT16_MIN || number > INT16_MAX) return false;
    value = static_cast<int16_t>(number);
    return true;
  }
};

}  // namespace
}  // namespace talno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talno;
  using namespace talno::fuzz;
  EnterWorkFolder();
  if (size == 0) return 0;
  const size_t script_length = std::min<size_t>(data[0] % 32, size - 1);
  const std::string_view script(reinterpret_cast<const char*>(data + 1),
                                script_length);
  const std::string_view content(
      reinterpret_cast<const char*>(data + 1 + script_length),
      size - 1 - script_length);
  WriteFile(kFile, content);

  Model model{content.substr(0, content.find('\x1a'))};
  IoStatus io;
  TextFile file(PosixFileHost(), io, kFile);
  file.Reset();
  for (const char step : script) {
    const int64_t lines = static_cast<uint8_t>(step) / 7;
    switch (static_cast<uint8_t>(step) % 7) {
      case 0:
        Expect(file.ReadChar() == model.ReadChar(), "ReadChar");
        break;
      case 1:
        Expect(file.ReadRestOfLine() == model.ReadRestOfLine(),
               "ReadRestOfLine");
        break;
      case 2:
        file.SkipLine();
        model.SkipLine();
        break;
      case 3:
        Expect(file.Eof() == model.AtEnd(), "Eof");
        break;
      case 4: {
        int16_t got = 0;
        int16_t expected = 0;
        const bool read = file.TryReadInt(got);
        Expect(read == model.TryReadInt(expected), "TryReadInt: is a number");
        Expect(got == expected, "TryReadInt: the number");
        break;
      }
      case 5:
        Expect(file.SkipLines(lines) == model.SkipLines(lines), "SkipLines");
        break;
      case 6:
        Expect(file.PassLines(lines) == model.PassLines(lines), "PassLines");
        break;
    }
    Expect(io.Peek() == kIoOk, "a read of a regular file failed");
  }
  file.Close();
  return 0;
}
