// The scans under the text-file reads: carriage returns (line ends) and
// character 26 (the end of what can be read) looked for in one pass, sixteen
// bytes at a time (the compiler's vector extension, which every target has
// in some form).
#ifndef TALNO_PLATFORM_FILES_LINE_SCAN_H_
#define TALNO_PLATFORM_FILES_LINE_SCAN_H_

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talno {

inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;
inline constexpr char kEndMark = 26;  // character 26 ends what can be read

namespace line_scan {

// Sixteen bytes; a comparison gives 0xFF in each lane where it holds.
using Lanes = unsigned char __attribute__((vector_size(16)));
inline constexpr long kLanes = sizeof(Lanes);

inline Lanes Load(const char* at) {
  Lanes lanes;
  std::memcpy(&lanes, at, sizeof lanes);
  return lanes;
}

// The index of the first lane set in `hits` (each lane 0 or 0xFF), or
// kLanes when none is.
inline int FirstLane(Lanes hits) {
#if defined(__SSE2__)
  // The lanes' top bits in one instruction.
  __m128i lanes;
  std::memcpy(&lanes, &hits, sizeof lanes);
  const auto mask = static_cast<unsigned>(_mm_movemask_epi8(lanes));
  return mask != 0 ? std::countr_zero(mask) : static_cast<int>(kLanes);
#else
  uint64_t halves[2];
  std::memcpy(halves, &hits, sizeof halves);
  const bool little = std::endian::native == std::endian::little;
  for (int half = 0; half < 2; ++half) {
    if (halves[half] != 0) {
      const int bit = little ? std::countr_zero(halves[half])
                             : std::countl_zero(halves[half]);
      return half * 8 + bit / 8;
    }
  }
  return kLanes;
#endif
}

}  // namespace line_scan

// The first carriage return or character 26 in [from, to), or `to`.
inline const char* FindLineEndOrMark(const char* from, const char* to) {
  using line_scan::Lanes;
  while (to - from >= line_scan::kLanes) {
    const Lanes bytes = line_scan::Load(from);
    const Lanes hits =
        (Lanes)(bytes == kCarriageReturn) | (Lanes)(bytes == kEndMark);
    const int lane = line_scan::FirstLane(hits);
    if (lane < line_scan::kLanes) return from + lane;
    from += line_scan::kLanes;
  }
  while (from < to && *from != kCarriageReturn && *from != kEndMark) ++from;
  return from;
}

namespace line_scan {

inline constexpr long kBlock = 16 * kLanes;  // at most 16 line ends a lane

// The CRs among the kBlock bytes at `from`, or -1 when a character 26 is
// among them. With `line_starts` also -1 when one of them comes right after
// a line end (a CR, or an LF after a CR); the two bytes before `from` are
// read then.
inline int64_t BlockLineEnds(const char* from, bool line_starts) {
  Lanes ends = {};
  Lanes others = {};
  for (long k = 0; k < kBlock; k += kLanes) {
    const Lanes bytes = Load(from + k);
    const auto cr = (Lanes)(bytes == kCarriageReturn);
    ends -= cr;  // 0xFF: one more
    others |= (Lanes)(bytes == kEndMark);
    if (line_starts) {
      const Lanes before = Load(from + k - 1);
      const Lanes before_that = Load(from + k - 2);
      others |= cr & ((Lanes)(before == kCarriageReturn) |
                      ((Lanes)(before == kLineFeed) &
                       (Lanes)(before_that == kCarriageReturn)));
    }
  }
  int64_t counted = 0;
  bool other = false;
  for (int lane = 0; lane < kLanes; ++lane) {
    counted += ends[lane];
    other = other || others[lane] != 0;
  }
  return other ? -1 : counted;
}

}  // namespace line_scan

// Passes up to `lines` line ends in [from, to) as that many skips to the
// next line end do (a CR, and one LF right after it) and lowers `lines` by
// the number passed. Returns where it stopped: after the last line end
// wanted (with its LF), at a character 26, at a CR that is the last byte
// (whether an LF follows is not known yet), or at `to`. Blocks of bytes
// without a character 26 and with fewer line ends than wanted are passed by
// counting their CRs (an LF after a CR is no line end of its own).
inline const char* PassLineEnds(const char* from, const char* to,
                                int64_t& lines) {
  while (lines > 0) {
    if (to - from >= line_scan::kBlock) {
      const int64_t counted = line_scan::BlockLineEnds(from, false);
      if (counted >= 0 && counted < lines) {
        lines -= counted;
        from += line_scan::kBlock;
        continue;
      }
    }
    const char* stop = FindLineEndOrMark(from, to);
    if (to - stop <= 1 || *stop == kEndMark) return stop;
    from = stop + 1 + (stop[1] == kLineFeed ? 1 : 0);
    --lines;
  }
  return from;
}

// Where PassRounds stopped.
enum class RoundStop {
  kDone,       // every round wanted is passed
  kLineStart,  // at a line start that it leaves to the caller: a CR or a
               // character 26 there, or no byte held yet
  kInLine,     // inside a round's line: at a character 26, at a CR held
               // last, or where the bytes held end
};

namespace line_scan {

// A line start that PassRounds leaves to its caller: a CR or a character 26
// there, or no byte held.
inline bool LeftToCaller(const char* from, const char* to) {
  return from == to || *from == kCarriageReturn || *from == kEndMark;
}

// After a block whose CRs all end lines: moves past the LF of a line end
// that stands across the end of the block; whether the place is then a line
// start left to the caller.
inline bool LeftAfterBlock(const char*& from, const char* to) {
  const bool line_start =
      from[-1] == kCarriageReturn ||
      (from[-1] == kLineFeed && from[-2] == kCarriageReturn);
  if (from[-1] == kCarriageReturn && *from == kLineFeed) ++from;
  return line_start && LeftToCaller(from, to);
}

}  // namespace line_scan

// Passes up to `rounds` rounds of "take the first character whatever it is,
// then skip to the next line end (a CR, and one LF right after it)" from
// `from`, a line start whose first byte is neither a CR nor character 26;
// lowers `rounds` by those passed and sets `at` where it stopped. As long as
// no line begins with a CR, the line ends passed are the CRs passed, so
// blocks without a character 26 and without a CR right after a line end are
// passed by counting their CRs.
inline RoundStop PassRounds(const char* from, const char* to, int64_t& rounds,
                            const char*& at) {
  constexpr long kBlock = line_scan::kBlock;
  const char* const start = from;
  auto stop = [&](RoundStop why) {
    at = from;
    return why;
  };
  while (rounds > 0) {
    if (from - start >= 2 && to - from > kBlock) {
      const int64_t counted = line_scan::BlockLineEnds(from, true);
      if (counted >= 0 && counted < rounds) {
        rounds -= counted;
        from += kBlock;
        if (line_scan::LeftAfterBlock(from, to)) {
          return stop(RoundStop::kLineStart);
        }
        continue;
      }
    }
    const char* end = FindLineEndOrMark(from, to);
    if (to - end <= 1 || *end == kEndMark) {
      from = end;
      return stop(RoundStop::kInLine);
    }
    from = end + 1 + (end[1] == kLineFeed ? 1 : 0);
    --rounds;
    if (rounds > 0 && line_scan::LeftToCaller(from, to)) {
      return stop(RoundStop::kLineStart);
    }
  }
  return stop(RoundStop::kDone);
}

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_LINE_SCAN_H_
