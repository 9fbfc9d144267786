// The scans under the text-file reads: carriage returns (line ends) and
// character 26 (the end of what can be read) looked for in one pass, sixteen
// bytes at a time (the compiler's vector extension, which every target has
// in some form).
#ifndef TALNO_PLATFORM_FILES_LINE_SCAN_H_
#define TALNO_PLATFORM_FILES_LINE_SCAN_H_

#include <bit>
#include <cstdint>
#include <cstring>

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

// The index of the first lane set in `hits`, or kLanes when none is.
inline int FirstLane(Lanes hits) {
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

// Passes up to `lines` line ends in [from, to) as that many skips to the
// next line end do (a CR, and one LF right after it) and lowers `lines` by
// the number passed. Returns where it stopped: after the last line end
// wanted (with its LF), at a character 26, at a CR that is the last byte
// (whether an LF follows is not known yet), or at `to`. Blocks of bytes
// without a character 26 and with fewer line ends than wanted are passed by
// counting their CRs (an LF after a CR is no line end of its own).
inline const char* PassLineEnds(const char* from, const char* to,
                                int64_t& lines) {
  using line_scan::Lanes;
  constexpr long kBlock = 16 * line_scan::kLanes;  // at most 16 a lane
  while (lines > 0) {
    if (to - from >= kBlock) {
      Lanes ends = {};
      Lanes marks = {};
      for (long at = 0; at < kBlock; at += line_scan::kLanes) {
        const Lanes bytes = line_scan::Load(from + at);
        ends -= (Lanes)(bytes == kCarriageReturn);  // 0xFF: one more
        marks |= (Lanes)(bytes == kEndMark);
      }
      int64_t counted = 0;
      bool marked = false;
      for (int lane = 0; lane < line_scan::kLanes; ++lane) {
        counted += ends[lane];
        marked = marked || marks[lane] != 0;
      }
      if (!marked && counted < lines) {
        lines -= counted;
        from += kBlock;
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

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_LINE_SCAN_H_
