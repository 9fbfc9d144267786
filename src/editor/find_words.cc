#include "editor/find_words.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace talno {
namespace {

// The plain form of the letters 128 to 167; an empty entry leaves the byte
// as it is.
constexpr std::array<const char*, 40> kAccented = {
    "c", "u",  "e",  "a", "a", "a", "a", "c",  // Ç ü é â ä à å ç
    "e", "e",  "e",  "i", "i", "i", "a", "a",  // ê ë è ï î ì Ä Å
    "e", "ae", "ae", "o", "o", "o", "u", "u",  // É æ Æ ô ö ò û ù
    "y", "o",  "u",  "",  "",  "",  "",  "f",  // ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "a", "i",  "o",  "u", "n", "n", "",  "",   // á í ó ú ñ Ñ ª º
};
constexpr uint8_t kSharpS = 225;  // ß

// Every byte's folded form: one byte, or 0 for the two that fold to two.
struct FoldTable {
  std::array<char, 256> single{};
  FoldTable() {
    for (int byte = 0; byte < 256; ++byte) {
      single[byte] = static_cast<char>(byte);
      if (byte >= 'A' && byte <= 'Z') {
        single[byte] = static_cast<char>(byte + ('a' - 'A'));
      } else if (byte >= 128 &&
                 byte < 128 + static_cast<int>(kAccented.size())) {
        const char* plain = kAccented[byte - 128];
        if (plain[0] != '\0') single[byte] = plain[1] == '\0' ? plain[0] : '\0';
      }
    }
    single[kSharpS] = 0;
  }
};

const FoldTable& Table() {
  static const FoldTable table;
  return table;
}

}  // namespace

void FoldForFind(std::string_view cp437, std::string& out) {
  const FoldTable& table = Table();
  const size_t start = out.size();
  out.resize(start + cp437.size());
  char* to = out.data() + start;
  const char* from = cp437.data();
  const size_t size = cp437.size();
  bool two = false;  // a letter that folds to two (æ, Æ, ß) was met
  const auto by_table = [&](size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
      const char folded = table.single[static_cast<uint8_t>(from[i])];
      two |= folded == 0 && from[i] != 0;
      to[i] = folded;
    }
  };
  // Eight bytes at a time: a word of plain ASCII gets its capitals made
  // small by arithmetic (each byte below 128, so no carry crosses a byte);
  // a word with a byte above 127 goes through the table.
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x80 * kOnes;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, from + i, 8);
    if ((word & kHighBits) != 0) {
      by_table(i, i + 8);
      continue;
    }
    const uint64_t from_a = word + (0x80 - 'A') * kOnes;      // top bit: >= 'A'
    const uint64_t past_z = word + (0x80 - 'Z' - 1) * kOnes;  // top bit: > 'Z'
    word |= ((from_a & ~past_z) & kHighBits) >> 2;            // + 32
    std::memcpy(to + i, &word, 8);
  }
  by_table(i, size);
  if (!two) return;
  // The rare text with a letter that folds to two: again, a letter at a time.
  out.resize(start);
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    const char folded = table.single[byte];
    if (folded != 0 || byte == 0) {
      out += folded;
    } else {
      out += byte == kSharpS ? "ss" : "ae";
    }
  }
}

std::string FoldForFind(std::string_view cp437) {
  std::string folded;
  folded.reserve(cp437.size());
  FoldForFind(cp437, folded);
  return folded;
}

std::vector<std::string> WordsToFind(std::string_view line) {
  std::vector<std::string> words;
  const std::string folded = FoldForFind(line);
  size_t at = 0;
  while (at < folded.size()) {
    const size_t start = folded.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const size_t end = folded.find(' ', start);
    words.push_back(folded.substr(start, end - start));
    at = end == std::string::npos ? folded.size() : end;
  }
  return words;
}

bool HoldsEveryWord(std::string_view folded,
                    const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (folded.find(word) == std::string_view::npos) return false;
  }
  return true;
}

Found FindHolding(const FoldedTexts& folded, int from,
                  const std::vector<std::string>& words) {
  Found found;
  if (words.empty()) return found;
  const int size = static_cast<int>(folded.size());
  int first = -1;  // the first holding entry up to `from`, for the wrap
  for (int index = 0; index < size; ++index) {
    if (!HoldsEveryWord(folded[static_cast<size_t>(index)], words)) continue;
    ++found.count;
    if (index > from && found.next < 0) found.next = index;
    if (index <= from && first < 0) first = index;
  }
  if (found.next < 0) found.next = first;
  return found;
}

}  // namespace talno
