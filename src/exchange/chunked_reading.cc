/*
 * Splits a stream of bytes between a reader on the feeding thread and forks of it run by workers,
 * and merges what they read in file order. Drive switches between two modes: own_ reads until it
 * is settled at a record boundary, then GiveOut hands parts of whole records to slots. TakeBack
 * shifts each part's line numbers by lines_, so parts must come back in order. Before own_ reads
 * again, CatchUp takes all parts back and replaces it with a fork that starts at the right line.
 */
#include "exchange/chunked_reading.h"

#include <algorithm>
#include <utility>

namespace talno {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// More workers than this wait on the feeding thread, which cuts the file
// and stages every line (measured with exchange_bench).
constexpr int kMostWorkers = 8;

}  // namespace

ChunkedOptions ChunkedOptionsForThisMachine() {
  ChunkedOptions options;
  options.workers = SpareProcessors(kMostWorkers);
  // A slot or two more than workers, so that none waits while the oldest
  // part is taken back.
  options.slots = static_cast<size_t>(options.workers) + 4;
  return options;
}

void ChunkedReader::Slot::Take(const ExchangeQuestion& question) {
  ++questions;
  replaced += static_cast<size_t>(question.replaced);
  if (question.kind == QuestionKind::kTrueFalse) {
    made.AddTrueFalse(question.answer, question.text);
  } else {
    made.AddMultipleChoice(question.answer, question.text, question.choices);
  }
}

ChunkedReader::ChunkedReader(ReaderMaker make, PartSink& into,
                             const ChunkedOptions& options)
    : into_(into),
      options_(options),
      own_(make(into)),
      cutter_(own_->MakeCutter()) {
  // At 0 the sizes Drive waits for, part and 4 * part, would be 0 as well.
  options_.part = std::max<size_t>(options_.part, 1);
  next_try_ = options_.part;
  cutter_->Restart();
}

ChunkedReader::~ChunkedReader() = default;

bool ChunkedReader::Direct() const {
  return options_.workers <= 0 && !options_.cut_without_workers;
}

void ChunkedReader::Feed(std::string_view bytes) {
  if (Direct()) return own_->Feed(bytes);
  if (own_reads_ && front_seen_ && pending_.empty()) {
    // Inside a long record: the piece goes to own_ as it is, not copied.
    const size_t taken = OwnReads(bytes, 0);
    // The cutter has read the whole piece, so the bytes after the last boundary count as scanned
    // already.
    pending_.assign(bytes.substr(taken));
    scanned_ = pending_.size();
  } else {
    pending_.append(bytes);
  }
  Drive(false);
}

void ChunkedReader::Finish() {
  if (!Direct()) {
    Drive(true);
    CatchUp();
    own_->Feed(pending_);
    pending_.clear();
  }
  own_->Finish();
}

void ChunkedReader::Drive(bool last) {
  if (!front_seen_) {
    // The cutter reads on past a byte order mark, which own_ drops.
    if (pending_.size() < kByteOrderMark.size() && !last) return;
    front_seen_ = true;
    scanned_ = pending_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  }
  while (true) {
    if (own_reads_) {
      if (!ReadInOwnReader()) return;
      continue;
    }
    const size_t wanted =
        work_ ? next_try_ : std::max(next_try_, options_.start_at);
    if (pending_.size() < wanted) return;
    const size_t cut = cutter_->LastBoundary(pending_);
    // A cut of 0 would give out an empty part and leave pending_ as it was.
    if (cut != std::string_view::npos && cut > 0) {
      GiveOut(cut);
      next_try_ = options_.part;
      continue;
    }
    // With parts of 128 KiB and no boundary found at that size, the next looks come at 256 and 512
    // KiB; at 512 the limit is reached and own_ takes over.
    if (pending_.size() < 4 * options_.part) {
      next_try_ = 2 * pending_.size();
      return;
    }
    // No record ends in all of that: own_ reads on until one does.
    own_reads_ = true;
    cutter_->Restart();
    scanned_ = 0;
  }
}

bool ChunkedReader::ReadInOwnReader() {
  const size_t taken = OwnReads(pending_, scanned_);
  pending_.erase(0, taken);
  scanned_ = pending_.size();
  return !own_reads_;
}

size_t ChunkedReader::OwnReads(std::string_view waiting, size_t scanned) {
  CatchUp();
  const size_t found = cutter_->Scan(waiting.substr(scanned));
  if (found == std::string_view::npos) {
    own_->Feed(waiting);
    return waiting.size();
  }
  const size_t cut = scanned + found;
  own_->Feed(waiting.substr(0, cut));
  // A CSV reader that has not met its first row is not settled even at a boundary: its forks would
  // take a header for a question.
  if (own_->Settled()) {
    own_reads_ = false;
    lines_ = own_->LinesRead();
    next_try_ = options_.part;
  }
  return cut;
}

void ChunkedReader::CatchUp() {
  if (!own_behind_) return;
  // This comes before the fork, since lines_ is complete only once all parts are back.
  TakeAllBack();
  own_ = own_->Fork(into_, lines_);
  own_behind_ = false;
}

void ChunkedReader::GiveOut(size_t length) {
  if (!work_) {
    work_.emplace(options_.workers, options_.slots, [](Slot& slot) {
      // The part ends at a record boundary, so the reader needs no Finish to give its last record.
      slot.reader->Feed(std::string_view(slot.bytes).substr(0, slot.length));
      slot.lines = slot.reader->LinesRead();
    });
  }
  Slot& slot = work_->Next([this](Slot& taken) { TakeBack(taken); });
  slot.bytes.swap(pending_);
  // The tail past the cut is copied back, but slot.bytes still holds it too, which is why the
  // worker stops at length.
  pending_.assign(slot.bytes, length);
  slot.length = length;
  slot.made.Clear();
  slot.questions = 0;
  slot.replaced = 0;
  slot.refusals.clear();
  slot.lines = 0;
  slot.reader = own_->Fork(slot, 0);
  work_->Submit();
  own_behind_ = true;
}

void ChunkedReader::TakeBack(Slot& slot) {
  for (Refusal& refusal : slot.refusals) {
    refusal.line += lines_;
    into_.Refuse(std::move(refusal));
  }
  into_.TakeMade(slot.made, slot.questions, slot.replaced);
  lines_ += slot.lines;
}

void ChunkedReader::TakeAllBack() {
  if (work_) work_->Finish([this](Slot& taken) { TakeBack(taken); });
}

}  // namespace talno
