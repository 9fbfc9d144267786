// Scans over the texts an export writes, sixteen bytes at a time (the
// compiler's vector extension, as the text-file scans use): an export passes
// every byte of the bank through its checks and its writer, so these look
// at a whole lane of bytes per step and at single bytes only near a hit.
#ifndef TALNO_EXCHANGE_BYTE_SCAN_H_
#define TALNO_EXCHANGE_BYTE_SCAN_H_

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/files/line_scan.h"

namespace talno {

using line_scan::Lanes;

namespace byte_scan {

// Whether any lane of `hits` (each 0 or 0xFF) is set.
inline bool AnyLane(Lanes hits) {
#if defined(__SSE2__)
  // The lanes' top bits in one instruction.
  __m128i lanes;
  std::memcpy(&lanes, &hits, sizeof lanes);
  return _mm_movemask_epi8(lanes) != 0;
#else
  unsigned long long halves[2];
  std::memcpy(halves, &hits, sizeof halves);
  return (halves[0] | halves[1]) != 0;
#endif
}

// A text of 8 to 15 bytes in one lane: its first eight bytes and its last
// eight (some bytes twice).
inline Lanes LoadEnds(const char* at, size_t size) {
  Lanes lanes;
  std::memcpy(&lanes, at, 8);
  std::memcpy(reinterpret_cast<char*>(&lanes) + 8, at + size - 8, 8);
  return lanes;
}

// Whether any byte of `text` is a hit: `lanes` tells the hits among sixteen
// bytes (0xFF in each lane that is one), `one` whether a byte is one. A
// text's last bytes, and a short text's, are looked at in a lane that
// overlaps bytes already seen, which is no harm to a test.
template <typename LanesTest, typename ByteTest>
bool AnyByte(std::string_view text, LanesTest lanes, ByteTest one) {
  const char* const at = text.data();
  const size_t size = text.size();
  constexpr auto kWidth = static_cast<size_t>(line_scan::kLanes);
  if (size >= kWidth) {
    for (size_t i = 0; i + kWidth <= size; i += kWidth) {
      if (AnyLane(lanes(line_scan::Load(at + i)))) return true;
    }
    return size % kWidth != 0 &&
           AnyLane(lanes(line_scan::Load(at + size - kWidth)));
  }
  if (size >= 8) return AnyLane(lanes(LoadEnds(at, size)));
  for (size_t i = 0; i < size; ++i) {
    if (one(static_cast<unsigned char>(at[i]))) return true;
  }
  return false;
}

}  // namespace byte_scan

// A few ASCII bytes (at most 8): looked up one at a time by a 256-entry
// table, and sixteen at a time by comparing a lane with each of them, held
// ready in every lane.
class ByteSet {
 public:
  // The lanes are compared only with the members below `lanes_below`, for a
  // caller that tests those above it another way.
  constexpr explicit ByteSet(std::string_view members,
                             unsigned char lanes_below = 255) {
    for (const char c : members) {
      const auto byte = static_cast<unsigned char>(c);
      table_[byte] = true;
      if (count_ < lanes_.size() && byte < lanes_below) {
        lanes_[count_++] = Broadcast(byte);
      }
    }
  }
  bool operator[](unsigned char byte) const { return table_[byte]; }
  // 0xFF in each lane of `bytes` that holds one of the first kCount members
  // compared in lanes, 0 elsewhere.
  template <size_t kCount>
  Lanes In(Lanes bytes) const {
    Lanes hits = {};
    for (size_t i = 0; i < kCount; ++i) hits |= (Lanes)(bytes == lanes_[i]);
    return hits;
  }
  // `scan(count)` with the number of members compared in lanes as a
  // constant (std::integral_constant), so that a scan's loop over its
  // lanes compares with each member without a loop of its own.
  template <typename Scan>
  decltype(auto) WithLaneCount(Scan scan) const {
    switch (count_) {
      case 0:
        return scan(std::integral_constant<size_t, 0>{});
      case 1:
        return scan(std::integral_constant<size_t, 1>{});
      case 2:
        return scan(std::integral_constant<size_t, 2>{});
      case 3:
        return scan(std::integral_constant<size_t, 3>{});
      case 4:
        return scan(std::integral_constant<size_t, 4>{});
      case 5:
        return scan(std::integral_constant<size_t, 5>{});
      case 6:
        return scan(std::integral_constant<size_t, 6>{});
      case 7:
        return scan(std::integral_constant<size_t, 7>{});
      default:
        return scan(std::integral_constant<size_t, 8>{});
    }
  }
  bool AnyIn(std::string_view text) const {
    return WithLaneCount([&](auto count) {
      return byte_scan::AnyByte(
          text,
          [this](Lanes bytes) { return In<decltype(count)::value>(bytes); },
          [this](unsigned char byte) { return table_[byte]; });
    });
  }

 private:
  static constexpr Lanes Broadcast(unsigned char c) {
    return Lanes{c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c};
  }

  std::array<Lanes, 8> lanes_{};
  std::array<bool, 256> table_{};
  size_t count_ = 0;
};

// Whether `text` holds a control code (0 to 31, or 127).
inline bool HoldsControlCode(std::string_view text) {
  return byte_scan::AnyByte(
      text,
      [](Lanes bytes) { return (Lanes)(bytes < 32) | (Lanes)(bytes == 127); },
      [](unsigned char byte) { return byte < 32 || byte == 127; });
}

}  // namespace talno

#endif  // TALNO_EXCHANGE_BYTE_SCAN_H_
