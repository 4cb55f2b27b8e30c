// The pool of workers over a job of the test's own: every worker lent runs
// the job once in its own space and then leaves it; the workers and their
// spaces are kept for later jobs; two jobs at once each get workers of
// their own; a large lending wakes every worker, however deep the tree of
// wakes goes; workers idle for the pool's idle life end, and the next job
// starts those it lacks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "fitting/worker_pool.h"

namespace {

// A worker's space: counts how many the pool has made, and the runs in it.
struct Space {
  static std::atomic<int> made;
  Space() { ++made; }
  int runs = 0;
};
std::atomic<int> Space::made{0};

// A job whose runs note the space they run in and, while the job is held,
// wait to be let go.
class NotingJob final : public PoolJob<Space> {
 public:
  explicit NotingJob(bool held = false) : held_(held) {}

  void run(Space& space) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++space.runs;
    spaces_.push_back(&space);
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
  }
  void leave() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++left_;
    changed_.notify_all();
  }

  void let_go() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // Waits until n runs have started (or n workers left); false when they
  // have not within a minute: a worker never woken.
  bool wait_runs(int n) { return wait([this, n] { return static_cast<int>(spaces_.size()) >= n; }); }
  bool wait_left(int n) { return wait([this, n] { return left_ >= n; }); }

  std::vector<Space*> spaces() {
    std::lock_guard<std::mutex> lock(mutex_);
    return spaces_;
  }

 private:
  template <class Done>
  bool wait(Done done) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), done);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_;
  std::vector<Space*> spaces_;
  int left_ = 0;
};

std::set<Space*> distinct(const std::vector<Space*>& spaces) { return std::set<Space*>(spaces.begin(), spaces.end()); }

TEST(WorkerPool, WorkersAndTheirSpacesServeLaterJobs) {
  WorkerPool<Space> pool;
  const int made = Space::made;
  NotingJob first;
  ASSERT_EQ(pool.lend(first, 4), 4);
  ASSERT_TRUE(first.wait_left(4));
  const std::set<Space*> spaces = distinct(first.spaces());
  EXPECT_EQ(spaces.size(), 4u);
  EXPECT_EQ(Space::made - made, 4);

  // The same four, asleep since: no worker started, no space made.
  NotingJob second;
  ASSERT_EQ(pool.lend(second, 4), 4);
  ASSERT_TRUE(second.wait_left(4));
  EXPECT_EQ(distinct(second.spaces()), spaces);
  EXPECT_EQ(Space::made - made, 4);
  for (Space* s : spaces) EXPECT_EQ(s->runs, 2);

  // Two more when more are wanted.
  NotingJob third;
  ASSERT_EQ(pool.lend(third, 6), 6);
  ASSERT_TRUE(third.wait_left(6));
  EXPECT_EQ(distinct(third.spaces()).size(), 6u);
  EXPECT_EQ(Space::made - made, 6);

  NotingJob none;
  EXPECT_EQ(pool.lend(none, 0), 0);
}

TEST(WorkerPool, TwoJobsAtOnceGetWorkersOfTheirOwn) {
  WorkerPool<Space> pool;
  NotingJob one(true), other(true);
  ASSERT_EQ(pool.lend(one, 3), 3);
  ASSERT_TRUE(one.wait_runs(3));
  // The first job's workers are busy: the pool starts three more.
  ASSERT_EQ(pool.lend(other, 3), 3);
  ASSERT_TRUE(other.wait_runs(3));
  one.let_go();
  other.let_go();
  ASSERT_TRUE(one.wait_left(3));
  ASSERT_TRUE(other.wait_left(3));
  std::set<Space*> all = distinct(one.spaces());
  for (Space* s : other.spaces()) EXPECT_TRUE(all.insert(s).second) << "a space in both jobs";
  EXPECT_EQ(all.size(), 6u);
}

// The lender wakes three, each woken worker four more: 2, 3 and 15 workers
// are woken by the lender alone, by the lender and one worker, and two
// deep; 40, three deep and more.
TEST(WorkerPool, EveryWorkerOfALargeLendingIsWoken) {
  WorkerPool<Space> pool;
  for (int wanted : {2, 4, 15, 16, 40, 7}) {
    NotingJob job;
    ASSERT_EQ(pool.lend(job, wanted), wanted);
    ASSERT_TRUE(job.wait_left(wanted)) << wanted << " workers wanted, " << job.spaces().size() << " ran";
    EXPECT_EQ(distinct(job.spaces()).size(), static_cast<size_t>(wanted));
  }
}

// Waits (a minute at most) until the pool runs n threads.
bool threads_become(WorkerPool<Space>& pool, int n) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (pool.threads() != n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(WorkerPool, IdleWorkersEndAndTheNextJobStartsThemAgain) {
  // An idle life of 20 ms, and jobs that hold their workers for longer:
  // a worker ends only when idle, never while a job holds it.
  WorkerPool<Space> pool(std::chrono::milliseconds(20));
  for (int round = 0; round < 3; ++round) {
    const int made = Space::made;
    NotingJob held(true);
    ASSERT_EQ(pool.lend(held, 5), 5);
    ASSERT_TRUE(held.wait_runs(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(pool.threads(), 5);
    held.let_go();
    ASSERT_TRUE(held.wait_left(5));
    ASSERT_TRUE(threads_become(pool, 0)) << pool.threads() << " threads still run";
    // Each round's workers started anew, each with a space of its own.
    EXPECT_EQ(Space::made - made, 5);
    EXPECT_EQ(distinct(held.spaces()).size(), 5u);
  }
  // Workers ended while others serve: the job's own are kept.
  NotingJob first;
  ASSERT_EQ(pool.lend(first, 8), 8);
  ASSERT_TRUE(first.wait_left(8));
  NotingJob held(true);
  ASSERT_EQ(pool.lend(held, 3), 3);
  ASSERT_TRUE(held.wait_runs(3));
  ASSERT_TRUE(threads_become(pool, 3));
  held.let_go();
  ASSERT_TRUE(held.wait_left(3));
}

}  // namespace
