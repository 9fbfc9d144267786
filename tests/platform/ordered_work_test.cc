// Work done by worker threads comes back in the order it was given, with no
// more slots in memory than asked for; a failure comes back at its turn.
#include "platform/ordered_work.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

namespace talno {
namespace {

// Drives OrderedWork with small pieces and checks the order of results, the limit on pieces worked
// at once, where a failure surfaces, and what ending early leaves undone. Each piece carries its
// number in and brings back its square, the thread that worked it and that thread's signal mask.
// RunPieces feeds the first two tests: it fills a slot from Next, submits it, and gathers results
// through a callback until Finish.
struct Piece {
  int number = 0;
  int squared = 0;
  bool signals_blocked = false;
  std::thread::id worker;
};

// Runs `count` pieces through `workers` threads and `slots` slots; the
// later pieces are the quicker, so that workers finish out of order.
struct PieceRun {
  std::vector<int> numbers;
  std::vector<int> squares;
  int most_in_work = 0;
  bool all_blocked = true;
  std::vector<std::thread::id> workers;
};

PieceRun RunPieces(int workers, size_t slots, int count) {
  std::atomic<int> in_work{0};
  std::atomic<int> most{0};
  OrderedWork<Piece> work(workers, slots, [&](Piece& piece) {
    const int now = ++in_work;
    int seen = most.load();
    // A failed exchange reloads `seen`, so the loop ends once this count is stored or another
    // thread has recorded one at least as high.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    // With 60 pieces, piece 0 sleeps 800 microseconds, piece 4 not at all and piece 5 1200, so the
    // delay falls in runs of seven.
    usleep(static_cast<useconds_t>((count - piece.number) % 7 * 200));
    piece.squared = piece.number * piece.number;
    sigset_t mask;
    // With a null set nothing is changed; the call only reads the current thread's mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    piece.signals_blocked =
        sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1;
    piece.worker = std::this_thread::get_id();
    --in_work;
  });
  PieceRun run;
  // Appends to `run` without a lock, so it relies on being called by one thread at a time.
  const auto done = [&](Piece& piece) {
    run.numbers.push_back(piece.number);
    run.squares.push_back(piece.squared);
    run.all_blocked = run.all_blocked && piece.signals_blocked;
    run.workers.push_back(piece.worker);
  };
  for (int i = 0; i < count; ++i) {
    // The number must be set before Submit, because the work reads it.
    work.Next(done).number = i;
    work.Submit();
  }
  work.Finish(done);
  // Read after Finish, since pieces still in work could raise the maximum.
  run.most_in_work = most.load();
  return run;
}

TEST(OrderedWorkTest, ResultsComeBackInOrderWithinTheSlots) {
  struct Case {
    int workers;
    size_t slots;
  };
  for (const Case c : {Case{1, 1}, Case{3, 2}, Case{4, 8}, Case{8, 3}}) {
    SCOPED_TRACE(testing::Message()
                 << c.workers << " workers, " << c.slots << " slots");
    const PieceRun run = RunPieces(c.workers, c.slots, 60);
    ASSERT_EQ(run.numbers.size(), 60u);
    for (int i = 0; i < 60; ++i) {
      EXPECT_EQ(run.numbers[static_cast<size_t>(i)], i);
      EXPECT_EQ(run.squares[static_cast<size_t>(i)], i * i);
    }
    // The smaller number is the limit: 3 workers with 2 slots may reach 2, and 4 workers with 8
    // slots may reach 4.
    EXPECT_LE(run.most_in_work, std::min<int>(c.workers, int(c.slots)));
    EXPECT_TRUE(run.all_blocked);
    for (const std::thread::id worker : run.workers) {
      EXPECT_NE(worker, std::this_thread::get_id());
    }
  }
}

TEST(OrderedWorkTest, WithoutWorkersTheCallerDoesTheWorkAtSubmit) {
  const PieceRun run = RunPieces(0, 4, 10);
  ASSERT_EQ(run.numbers.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(run.numbers[size_t(i)], i);
  for (const std::thread::id worker : run.workers) {
    EXPECT_EQ(worker, std::this_thread::get_id());
  }
}

TEST(OrderedWorkTest, AFailureIsThrownAtItsTurnAfterTheResultsBeforeIt) {
  for (const int workers : {0, 3}) {
    SCOPED_TRACE(workers);
    OrderedWork<Piece> work(workers, 4, [](Piece& piece) {
      if (piece.number == 5) throw std::runtime_error("piece 5");
      piece.squared = piece.number * piece.number;
    });
    std::vector<int> seen;
    const auto done = [&](Piece& piece) { seen.push_back(piece.number); };
    std::string failure;
    // Next, Submit and Finish all stand inside the try, so the failure is caught whichever of them
    // throws it; if none does, `failure` stays empty and the check below fails.
    try {
      for (int i = 0; i < 20; ++i) {
        work.Next(done).number = i;
        work.Submit();
      }
      work.Finish(done);
    } catch (const std::runtime_error& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, "piece 5");
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
  }
}

TEST(OrderedWorkTest, EndingWithWorkStillGivenWaitsOnlyForWorkBegun) {
  // The counters are declared outside the block because the workers use them until `work` is
  // destroyed, and they are compared after that.
  std::atomic<int> begun{0};
  std::atomic<int> ended{0};
  {
    OrderedWork<Piece> work(2, 6, [&](Piece&) {
      ++begun;
      usleep(200000);
      ++ended;
    });
    const auto done = [](Piece&) {};
    for (int i = 0; i < 6; ++i) {
      work.Next(done);
      work.Submit();
    }
    while (begun.load() == 0) usleep(1000);
  }
  // The work begun was finished before the end; the pieces still waiting
  // were dropped.
  EXPECT_EQ(ended.load(), begun.load());
  EXPECT_LT(begun.load(), 6);
}

TEST(OrderedWorkTest, SpareProcessorsLeavesOneForTheCallerAndKeepsTheCap) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int processors = CPU_COUNT(&allowed);
  // The expected count comes from the processors this thread may run on: 4 allowed give 3, and 1
  // gives 0.
  EXPECT_EQ(SpareProcessors(64), std::min(processors - 1, 64));
  EXPECT_EQ(SpareProcessors(1), processors > 1 ? 1 : 0);
  EXPECT_EQ(SpareProcessors(0), 0);
}

}  // namespace
}  // namespace talno
