#include "exchange/csv_cutter.h"

#include <cstring>
#include <string_view>

namespace talno {
namespace {

constexpr size_t kNone = std::string_view::npos;

class CsvCutter final : public RecordCutter {
 public:
  void Restart() override {
    state_ = kFieldStart;
    record_start_ = true;
    lf_ends_last_ = false;
  }

  size_t Scan(std::string_view bytes) override {
    size_t last = kNone;
    size_t i = 0;
    const size_t size = bytes.size();
    const char* const at = bytes.data();
    while (i < size) {
      if (lf_ends_last_) {
        lf_ends_last_ = false;
        if (at[i] == '\n') {
          last = ++i;
          continue;
        }
      }
      if (record_start_ && state_ == kFieldStart) {
        // The common row: no double quote before its LF, so every CR and
        // LF in it ends a record and the LF leaves none begun.
        const void* lf = std::memchr(at + i, '\n', size - i);
        if (lf != nullptr) {
          const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - at);
          if (std::memchr(at + i, '"', end - i) == nullptr) {
            last = i = end + 1;
            continue;
          }
        }
      }
      switch (state_) {
        case kFieldStart:
          record_start_ = false;
          if (at[i] == '"') {
            state_ = kQuoted;
            ++i;
          } else {
            state_ = kPlain;
          }
          break;
        case kPlain: {
          while (i < size && !IsPlainStop(at[i])) ++i;
          if (i == size) break;
          const char c = at[i++];
          if (c == ',') {
            state_ = kFieldStart;
          } else if (c == '"') {
            state_ = kSkipping;
          } else {
            EndRecord(c, i, last);
          }
          break;
        }
        case kQuoted: {
          const void* quote = std::memchr(at + i, '"', size - i);
          if (quote == nullptr) {
            i = size;
            break;
          }
          i = static_cast<size_t>(static_cast<const char*>(quote) - at) + 1;
          state_ = kQuoteSeen;
          break;
        }
        case kQuoteSeen: {
          const char c = at[i++];
          if (c == '"') {
            state_ = kQuoted;
          } else if (c == ',') {
            state_ = kFieldStart;
          } else if (c == '\r' || c == '\n') {
            EndRecord(c, i, last);
          } else {
            state_ = kSkipping;
          }
          break;
        }
        case kSkipping:
          while (i < size && at[i] != '\r' && at[i] != '\n') ++i;
          if (i == size) break;
          EndRecord(at[i], i + 1, last);
          ++i;
          break;
      }
    }
    return last;
  }

 private:
  enum State { kFieldStart, kPlain, kQuoted, kQuoteSeen, kSkipping };

  static bool IsPlainStop(char c) {
    return c == ',' || c == '"' || c == '\r' || c == '\n';
  }

  // A record ends at `c`; `after` is just past it.
  void EndRecord(char c, size_t after, size_t& last) {
    state_ = kFieldStart;
    record_start_ = true;
    lf_ends_last_ = c == '\r';
    if (c == '\n') last = after;
  }

  State state_ = kFieldStart;
  bool record_start_ = true;  // no byte of the record read yet
  bool lf_ends_last_ = false;  // a CR ended the last record
};

}  // namespace

std::unique_ptr<RecordCutter> MakeCsvCutter() {
  return std::make_unique<CsvCutter>();
}

}  // namespace talno
