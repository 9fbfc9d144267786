// Work on a stream done by worker threads, its results taken back in the
// order the work was given.
//
// The caller fills a slot (Next), hands it over (Submit), and takes each
// slot back through `done` in the same order, on its own thread. A fixed
// number of slots circulate, so that however long the stream, no more than
// that many pieces are in memory, and each slot keeps its buffers' room for
// the next piece. With no workers the work runs at Submit, on the caller's
// thread: the same results, in the same order.
//
// Workers run with every signal blocked, so that signal handlers run on the
// caller's thread. An exception thrown by the work is thrown again from
// Next or Finish when its slot's turn comes, before `done` would see it.
#ifndef TALNO_PLATFORM_ORDERED_WORK_H_
#define TALNO_PLATFORM_ORDERED_WORK_H_

#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace talno {

// How many worker threads a stream's work can use besides the thread that
// feeds it: the processors this process may run on less one, at most
// `most`; 0 on a single processor.
int SpareProcessors(int most);

template <typename Slot>
class OrderedWork {
 public:
  using Work = std::function<void(Slot&)>;
  using Done = std::function<void(Slot&)>;

  OrderedWork(int workers, size_t slots, Work work)
      : work_(std::move(work)), slots_(slots < 1 ? 1 : slots) {
    // A thread that cannot be started leaves the work to those that could,
    // or to the caller.
    threads_.reserve(static_cast<size_t>(workers > 0 ? workers : 0));
    try {
      for (int i = 0; i < workers; ++i) {
        threads_.emplace_back([this] { Serve(); });
      }
    } catch (const std::system_error&) {
    }
  }
  // Work still waiting for a worker is dropped; work being done is waited
  // for.
  ~OrderedWork() {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      stopping_ = true;
    }
    given_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The slot for the next piece of work. When every slot is in flight, the
  // oldest is waited for and handed to `done` first.
  Slot& Next(const Done& done) {
    if (in_flight_ == slots_.size()) TakeOldest(done);
    return slots_[(oldest_ + in_flight_) % slots_.size()].slot;
  }

  // Hands the slot Next gave to the workers.
  void Submit() {
    Entry& entry = slots_[(oldest_ + in_flight_) % slots_.size()];
    ++in_flight_;
    if (threads_.empty()) {
      Run(entry);
      return;
    }
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      entry.state = State::kGiven;
      queue_.push_back(&entry);
    }
    given_.notify_one();
  }

  // Hands every slot still in flight to `done`, in order.
  void Finish(const Done& done) {
    while (in_flight_ > 0) TakeOldest(done);
  }

 private:
  enum class State { kFree, kGiven, kDone };
  struct Entry {
    Slot slot;
    State state = State::kFree;
    std::exception_ptr failure;
  };

  void Run(Entry& entry) {
    try {
      work_(entry.slot);
    } catch (...) {
      entry.failure = std::current_exception();
    }
  }

  void Serve() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock<std::mutex> hold(mutex_);
    while (true) {
      given_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      Entry* entry = queue_.front();
      queue_.erase(queue_.begin());
      hold.unlock();
      Run(*entry);
      hold.lock();
      entry->state = State::kDone;
      finished_.notify_all();
    }
  }

  void TakeOldest(const Done& done) {
    Entry& entry = slots_[oldest_];
    if (!threads_.empty()) {
      std::unique_lock<std::mutex> hold(mutex_);
      finished_.wait(hold, [&] { return entry.state == State::kDone; });
      entry.state = State::kFree;
    }
    oldest_ = (oldest_ + 1) % slots_.size();
    --in_flight_;
    if (entry.failure) std::rethrow_exception(std::exchange(entry.failure, {}));
    done(entry.slot);
  }

  Work work_;
  std::vector<Entry> slots_;
  size_t oldest_ = 0;     // the slot handed to `done` next
  size_t in_flight_ = 0;  // slots submitted and not yet handed back
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable given_;
  std::condition_variable finished_;
  std::vector<Entry*> queue_;  // given, not yet taken by a worker
  bool stopping_ = false;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_ORDERED_WORK_H_
