#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Yzo {

// One event's thread with its run flag. The thread holds a reference to this object, so the flag
// stays readable after the provider is gone. Stop must succeed, or Abandon be called, before the
// last other reference is dropped.
class Sampler : public std::enable_shared_from_this<Sampler> {
 public:
  // Runs `body` on a new thread. Throws std::system_error when there is none to be had.
  void Start(std::function<void(Sampler&)> body);

  // For the body: waits out the interval, and returns false at once when stopped.
  bool WaitWhileRunning(std::chrono::milliseconds interval);

  // Clears the run flag and waits for the thread to end; any number of threads may do so at once.
  // Returns false without waiting where the wait could never end: on the sampler's own thread, or
  // on one that the sampler is itself waiting for.
  [[nodiscard]] bool Stop();

  // After a Stop that returned false: lets the thread finish without an owner.
  void Abandon() noexcept;

 private:
  class Waiter;

  std::mutex samplingMutex;
  std::condition_variable samplingCondition;
  bool samplingRunning = true;  // guarded by samplingMutex

  std::mutex joinMutex;
  std::thread thread;  // guarded by joinMutex once started

  // Set only while the body runs, since ids are reused. Guarded by Waiter::listMutex.
  std::thread::id bodyThread;
};

}  // namespace Yzo
