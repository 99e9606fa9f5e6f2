// Work a walk hands out in chunks of records: each chunk is formatted on whichever thread is
// free and written on the caller's thread in the order the walk made them, so that the output
// is the same for any number of threads. The walk itself stays on the caller's thread: it
// follows links from record to record and cannot be split.
#ifndef LAT_DATA_ORDERED_WORK_H_
#define LAT_DATA_ORDERED_WORK_H_

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace lat {

// The CPUs this process may run on: its affinity, which taskset or a job object may have made
// smaller than the machine. At least 1.
int UsableCpus();
// The threads that pay beside a walk's own on `cpus` CPUs: one for each CPU the walk leaves,
// at most 8 (more only wait for the walk that feeds them), none on one CPU, where the walk's
// thread formats what it walks.
int HelperThreads(int cpus);
// The threads the data commands format (or enter pages) on beside the walk's:
// HelperThreads(UsableCpus()) unless set otherwise.
int FormatThreads();
// The threads a command runs on, the walk's included (1: the walk's thread does everything);
// 0: from the CPUs again. Tests compare the output of 1 and of several.
void SetFormatThreads(int threads);

// A thread running body; throws std::system_error, as std::thread does, when the system gives
// no more (a process limit, no room for a stack).
std::thread StartWorkThread(std::function<void()> body);
// Tests: the next `threads` StartWorkThread calls start one, those after fail; < 0 lifts it.
void LimitWorkThreads(int threads);

template <typename Chunk>
class OrderedWork {
 public:
  using Step = std::function<void(Chunk&)>;

  // format runs on `threads` workers and must touch nothing but its chunk; write runs on the
  // caller's thread, chunk by chunk in order. With threads < 1 both run at Submit.
  OrderedWork(int threads, Step format, Step write)
      : format_(std::move(format)), write_(std::move(write)) {
    const int workers = std::max(threads, 0);
    // Enough chunks in flight that no worker waits for the walk while the writer is behind.
    slots_.resize(workers > 0 ? 3 * static_cast<size_t>(workers) : 1);
    for (Slot& slot : slots_) slot.chunk = std::make_unique<Chunk>();
    try {
      for (int i = 0; i < workers; ++i) workers_.push_back(StartWorkThread([this] { Work(); }));
    } catch (const std::system_error&) {
      // No more threads to be had: those that started do the work.
    } catch (const std::bad_alloc&) {
    }
    if (workers_.empty()) slots_.resize(1);  // none: the caller's thread formats at Submit
  }
  // Without Finish (an exception on its way out) the chunks not written yet are dropped.
  ~OrderedWork() { Stop(); }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The chunk to fill next, as the last write left it (the caller empties it).
  Chunk& Next() {
    while (made_ - written_ == slots_.size()) WriteOldest(true);
    return *slots_[made_ % slots_.size()].chunk;
  }
  // The chunk Next gave is filled; finished chunks are written meanwhile.
  void Submit() {
    if (workers_.empty()) {
      Chunk& chunk = *slots_[0].chunk;
      format_(chunk);
      write_(chunk);
      ++made_;
      ++written_;
      return;
    }
    {
      std::lock_guard lock(mutex_);
      ++made_;
    }
    work_.notify_one();
    while (written_ < made_ && WriteOldest(false)) {
    }
  }
  // Formats and writes what is left; the workers end. What format threw on a worker (memory
  // run out) is thrown here, or by Next or Submit, on the caller's thread.
  void Finish() {
    while (written_ < made_) WriteOldest(true);
    Stop();
  }

 private:
  struct Slot {
    std::unique_ptr<Chunk> chunk;
    bool formatted = false;      // guarded by mutex_
    std::exception_ptr failure;  // what format threw; guarded by mutex_
  };

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  void Work() {
    for (;;) {
      size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [this] { return stop_ || claimed_ < made_; });
        if (claimed_ == made_) return;
        index = claimed_++;
      }
      FormatClaimed(index);
    }
  }

  // Formats the chunk claimed as `index`, on whichever thread claimed it.
  void FormatClaimed(size_t index) {
    Slot& slot = slots_[index % slots_.size()];
    // An exception left on a worker would end the process: the caller's thread gets it.
    std::exception_ptr failure;
    try {
      format_(*slot.chunk);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      slot.formatted = true;
      slot.failure = failure;
    }
    formatted_.notify_one();
  }

  // Writes the oldest chunk not written; without wait, false when it is not formatted yet.
  bool WriteOldest(bool wait) {
    Slot& slot = slots_[written_ % slots_.size()];
    std::exception_ptr failure;
    {
      std::unique_lock lock(mutex_);
      // Rather than wait, the caller formats a chunk no worker took yet: with few workers
      // (two CPUs, one worker) its own CPU would otherwise idle while they catch up.
      while (wait && !slot.formatted) {
        if (claimed_ < made_) {
          const size_t index = claimed_++;
          lock.unlock();
          FormatClaimed(index);
          lock.lock();
          continue;
        }
        formatted_.wait(lock, [&] { return slot.formatted || claimed_ < made_; });
      }
      if (!slot.formatted) {
        return false;
      }
      slot.formatted = false;
      failure = std::exchange(slot.failure, nullptr);
    }
    ++written_;
    if (failure) std::rethrow_exception(failure);
    write_(*slot.chunk);
    return true;
  }

  Step format_;
  Step write_;
  std::vector<Slot> slots_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable formatted_;
  size_t made_ = 0;     // chunks submitted; written under mutex_, read by the caller freely
  size_t claimed_ = 0;  // chunks a worker took; under mutex_
  size_t written_ = 0;  // the caller's only
  bool stop_ = false;
};

}  // namespace lat

#endif  // LAT_DATA_ORDERED_WORK_H_
