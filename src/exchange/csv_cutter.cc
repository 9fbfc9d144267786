#include "exchange/csv_cutter.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/files/line_scan.h"

namespace talno {
namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr size_t kBlock = 64;

// One bit a lane where `hits` is set.
uint64_t LaneBits(line_scan::Lanes hits) {
#if defined(__SSE2__)
  __m128i packed;
  std::memcpy(&packed, &hits, sizeof packed);
  return static_cast<uint16_t>(_mm_movemask_epi8(packed));
#else
  uint64_t bits = 0;
  for (size_t lane = 0; lane < sizeof(hits); ++lane) {
    if (hits[lane] != 0) bits |= uint64_t{1} << lane;
  }
  return bits;
#endif
}

// Of the 64 bytes at `at`, one bit a byte: the double quotes, the LFs, and
// the bytes that end a plain field (comma, CR, LF).
struct BlockBits {
  uint64_t quotes = 0;
  uint64_t lfs = 0;
  uint64_t stops = 0;
};
BlockBits BitsOf(const char* at) {
  using line_scan::Lanes;
  BlockBits bits;
  for (size_t k = 0; k < kBlock; k += sizeof(Lanes)) {
    const Lanes bytes = line_scan::Load(at + k);
    const auto lf = (Lanes)(bytes == '\n');
    bits.quotes |= LaneBits((Lanes)(bytes == '"')) << k;
    bits.lfs |= LaneBits(lf) << k;
    bits.stops |= LaneBits(lf | (Lanes)(bytes == ',') | (Lanes)(bytes == '\r'))
                  << k;
  }
  return bits;
}

// Bit k set when an odd number of the bits up to k are.
uint64_t PrefixParity(uint64_t bits) {
  for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
  return bits;
}

bool EndsField(char c) {
  return c == '"' || c == ',' || c == '\r' || c == '\n';
}

class CsvCutter final : public RecordCutter {
 public:
  void Restart() override {
    state_ = kFieldStart;
    lf_ends_last_ = false;
  }

  size_t Scan(std::string_view bytes) override {
    size_t last = kNone;
    size_t i = 0;
    while (i < bytes.size()) {
      if (state_ == kQuoted) {
        // A long quoted field (one never closed, say) at the speed of a
        // search for its quote.
        i = Quoted(bytes.data(), i, bytes.size());
        // The byte after the closing quote, so that blocks go on.
        if (i < bytes.size()) i = Bytes(bytes, i, i + 1, last);
        continue;
      }
      // A block with a byte after it, so that a quote at its end can be
      // told; a block whose quotes do not all follow the common forms is
      // read byte by byte.
      if (bytes.size() - i > kBlock && !lf_ends_last_ && state_ != kQuoteSeen &&
          state_ != kSkipping && Block(bytes.data() + i, i, last)) {
        i += kBlock;
        continue;
      }
      i = Bytes(bytes, i, std::min(bytes.size(), i + kBlock), last);
    }
    return last;
  }

 private:
  enum State { kFieldStart, kPlain, kQuoted, kQuoteSeen, kSkipping };

  // The 64 bytes at `at` (`offset` into the scan) by their quotes' parity:
  // false, and nothing changed, when a quote there is not one that opens a
  // field where a field starts, is doubled, or closes a field before a
  // comma, a quote or a line end (the reader's errors, whose rest of line
  // it passes over).
  bool Block(const char* at, size_t offset, size_t& last) {
    const auto [quotes, lfs, stops] = BitsOf(at);
    const bool inside = state_ == kQuoted;
    // Bit k: inside a quoted field after byte k, and before it.
    const uint64_t after = PrefixParity(quotes) ^ (inside ? ~uint64_t{0} : 0);
    const uint64_t before = (after << 1) | (inside ? 1 : 0);
    const uint64_t opening = quotes & ~before;
    const uint64_t closing = quotes & before;
    const uint64_t field_starts =
        ((stops | closing) << 1) | (state_ == kFieldStart ? 1 : 0);
    const uint64_t field_ends = ((stops | quotes) >> 1) |
                                (EndsField(at[kBlock]) ? uint64_t{1} << 63 : 0);
    if ((opening & ~field_starts) != 0 || (closing & ~field_ends) != 0) {
      return false;
    }
    if (const uint64_t ends = lfs & ~after; ends != 0) {
      last = offset + static_cast<size_t>(64 - std::countl_zero(ends));
    }
    const uint64_t top = uint64_t{1} << 63;
    if ((after & top) != 0) {
      state_ = kQuoted;
    } else {
      // After a closing quote the next byte is one that a field start
      // reads as the quote-seen state would.
      state_ = ((stops | closing) & top) != 0 ? kFieldStart : kPlain;
    }
    return true;
  }

  // The reader's states byte by byte over [i, end).
  size_t Bytes(std::string_view bytes, size_t i, size_t end, size_t& last) {
    const char* const at = bytes.data();
    while (i < end) {
      if (lf_ends_last_) {
        lf_ends_last_ = false;
        if (at[i] == '\n') {
          last = ++i;
          continue;
        }
      }
      i = Step(at, i, end, last);
    }
    return i;
  }

  // Each reads on from `i` and returns where it stopped: past the byte
  // that ended its state, or at `end`.
  size_t Step(const char* at, size_t i, size_t end, size_t& last) {
    switch (state_) {
      case kFieldStart:
        if (at[i] == '"') {
          state_ = kQuoted;
          return i + 1;
        }
        state_ = kPlain;  // which reads this byte itself
        return i;
      case kPlain:
        return Plain(at, i, end, last);
      case kQuoted:
        return Quoted(at, i, end);
      case kQuoteSeen:
        AfterQuote(at[i], i + 1, last);
        return i + 1;
      case kSkipping:
        return Skipped(at, i, end, last);
    }
    return end;
  }

  size_t Plain(const char* at, size_t i, size_t end, size_t& last) {
    while (i < end && !EndsField(at[i])) ++i;
    if (i == end) return end;
    const char c = at[i];
    if (c == ',') {
      state_ = kFieldStart;
    } else if (c == '"') {
      state_ = kSkipping;
    } else {
      EndRecord(c, i + 1, last);
    }
    return i + 1;
  }

  size_t Quoted(const char* at, size_t i, size_t end) {
    const void* quote = std::memchr(at + i, '"', end - i);
    if (quote == nullptr) return end;
    state_ = kQuoteSeen;
    return static_cast<size_t>(static_cast<const char*>(quote) - at) + 1;
  }

  void AfterQuote(char c, size_t after, size_t& last) {
    if (c == '"') {
      state_ = kQuoted;
    } else if (c == ',') {
      state_ = kFieldStart;
    } else if (c == '\r' || c == '\n') {
      EndRecord(c, after, last);
    } else {
      state_ = kSkipping;
    }
  }

  size_t Skipped(const char* at, size_t i, size_t end, size_t& last) {
    while (i < end && at[i] != '\r' && at[i] != '\n') ++i;
    if (i == end) return end;
    EndRecord(at[i], i + 1, last);
    return i + 1;
  }

  // A record ends at `c`; `after` is just past it.
  void EndRecord(char c, size_t after, size_t& last) {
    state_ = kFieldStart;
    lf_ends_last_ = c == '\r';
    if (c == '\n') last = after;
  }

  State state_ = kFieldStart;
  bool lf_ends_last_ = false;  // a CR ended the last record
};

}  // namespace

std::unique_ptr<RecordCutter> MakeCsvCutter() {
  return std::make_unique<CsvCutter>();
}

}  // namespace talno
