// Threads, locks and condition variables. The host build takes the standard
// library's. The Windows build is made with the toolchain's Win32 thread
// model, whose C++ library has none of them: there they are the system's own
// (CreateThread, slim reader/writer locks, condition variables), so the exe
// carries no threads library with imports Ravelin never calls, such as
// SetThreadContext, which antivirus heuristics read as code injection.
// That C++ library's steady_clock is the wall clock (it has no monotonic
// one), so the Windows build's SteadyClock is the performance counter.
#pragma once

#include <chrono>
#include <mutex>         // std::lock_guard and std::unique_lock, in either build
#include <shared_mutex>  // std::shared_lock

#ifdef _WIN32
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#else
#include <condition_variable>
#include <thread>
#endif

namespace ravelin {

#ifdef _WIN32

// Monotonic, in microseconds: a change of the system time never moves it.
// Not the tick count: it moves in steps (about 16 ms on Windows; under Wine
// when the wineserver updates it, up to 8 ms behind), so a timed wait that
// ends on time could find its deadline still ahead and wait again: four or
// five waits a monitor cycle under Wine, where one does.
struct SteadyClock {
  using duration = std::chrono::microseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<SteadyClock>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept {
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    // Whole seconds and the rest apart, so the product never overflows.
    const rep seconds = count.QuadPart / frequency.QuadPart;
    const rep rest = count.QuadPart % frequency.QuadPart;
    return time_point(duration(seconds * 1'000'000 + rest * 1'000'000 / frequency.QuadPart));
  }
};

// Exclusive and shared locking (Lockable and SharedLockable), not recursive.
class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock() { AcquireSRWLockExclusive(&lock_); }
  bool try_lock() { return TryAcquireSRWLockExclusive(&lock_) != 0; }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }
  void lock_shared() { AcquireSRWLockShared(&lock_); }
  bool try_lock_shared() { return TryAcquireSRWLockShared(&lock_) != 0; }
  void unlock_shared() { ReleaseSRWLockShared(&lock_); }

 private:
  friend class CondVar;
  SRWLOCK lock_ = SRWLOCK_INIT;
};
using SharedMutex = Mutex;

// Waits on an exclusively held Mutex, as std::condition_variable does.
class CondVar {
 public:
  CondVar() = default;
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;
  void notify_one() { WakeConditionVariable(&cv_); }
  void notify_all() { WakeAllConditionVariable(&cv_); }

  template <typename Predicate>
  void wait(std::unique_lock<Mutex>& lock, Predicate done) {
    while (!done()) Sleep(lock, INFINITE);
  }

  // Whether done() held by the deadline.
  template <typename Clock, typename Duration, typename Predicate>
  bool wait_until(std::unique_lock<Mutex>& lock,
                  const std::chrono::time_point<Clock, Duration>& deadline, Predicate done) {
    while (!done()) {
      const auto left = deadline - Clock::now();
      if (left <= Duration::zero()) return done();
      // Rounded up, so the last wait never ends just short of the deadline.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      Sleep(lock, ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms));
    }
    return true;
  }

  template <typename Rep, typename Period, typename Predicate>
  bool wait_for(std::unique_lock<Mutex>& lock, const std::chrono::duration<Rep, Period>& timeout,
                Predicate done) {
    return wait_until(lock,
                      SteadyClock::now() + std::chrono::ceil<std::chrono::milliseconds>(timeout),
                      std::move(done));
  }

 private:
  void Sleep(std::unique_lock<Mutex>& lock, DWORD ms) {
    SleepConditionVariableSRW(&cv_, &lock.mutex()->lock_, ms, 0);
  }
  CONDITION_VARIABLE cv_ = CONDITION_VARIABLE_INIT;
};

// A thread that runs one callable; join it before it goes, as std::thread.
class Thread {
 public:
  Thread() = default;
  template <typename Body>
  explicit Thread(Body body) {
    auto start = std::make_unique<std::function<void()>>(std::move(body));
    handle_ = CreateThread(nullptr, 0, &Thread::Entry, start.get(), 0, nullptr);
    if (!handle_) std::terminate();  // as std::thread does when none can start
    start.release();                 // the thread owns it now
  }
  Thread(Thread&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Thread& operator=(Thread&& other) noexcept {
    if (handle_) std::terminate();  // a running thread is never dropped
    handle_ = other.handle_;
    other.handle_ = nullptr;
    return *this;
  }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread() {
    if (handle_) std::terminate();
  }

  bool joinable() const { return handle_ != nullptr; }
  void join() {
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  static DWORD WINAPI Entry(void* start) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(start));
    (*body)();
    return 0;
  }
  HANDLE handle_ = nullptr;
};

#else

using SteadyClock = std::chrono::steady_clock;
using Mutex = std::mutex;
using SharedMutex = std::shared_mutex;
using CondVar = std::condition_variable;
using Thread = std::thread;

#endif

}  // namespace ravelin
