#include "Sampler.h"

#include "Platform.h"

namespace Yzo {

// A thread's entry in the process-wide list of who is waiting for which sampler. Callbacks may stop
// each other's samplers, across providers too; the list shows the wait that would close a circle.
// Entries live on the waiters' stacks, so that stopping cannot fail for want of memory.
class Sampler::Waiter {
 public:
  explicit Waiter(const Sampler& sampler) {
    const std::lock_guard lock(listMutex);
    for (const Sampler* link = &sampler; link; link = AwaitedBy(link->bodyThread)) {
      if (link->bodyThread == waitingThread) return;
    }
    awaited = &sampler;
    next = first;
    first = this;
  }

  ~Waiter() {
    if (WouldDeadlock()) return;
    const std::lock_guard lock(listMutex);
    Waiter** link = &first;
    while (*link != this) link = &(*link)->next;
    *link = next;
  }

  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  bool WouldDeadlock() const { return !awaited; }

  static inline std::mutex listMutex;

 private:
  static const Sampler* AwaitedBy(std::thread::id id) {
    for (const Waiter* waiter = first; waiter; waiter = waiter->next) {
      if (waiter->waitingThread == id) return waiter->awaited;
    }
    return nullptr;
  }

  static inline Waiter* first = nullptr;

  const std::thread::id waitingThread = std::this_thread::get_id();
  const Sampler* awaited = nullptr;
  Waiter* next = nullptr;
};

void Sampler::Start(std::function<void(Sampler&)> body) {
  thread = std::thread([self = shared_from_this(), body = std::move(body)] {
    const auto setBodyThread = [&](std::thread::id id) {
      const std::lock_guard lock(Waiter::listMutex);
      self->bodyThread = id;
    };
    setBodyThread(std::this_thread::get_id());
    body(*self);
    setBodyThread({});
  });
}

bool Sampler::WaitWhileRunning(std::chrono::milliseconds interval) {
  std::unique_lock lock(samplingMutex);
  if (interval.count() > 0) {
    samplingCondition.wait_for(lock, interval, [this] { return !samplingRunning; });
  }
  return samplingRunning;
}

bool Sampler::Stop() {
  {
    const std::lock_guard lock(samplingMutex);
    samplingRunning = false;
  }
  samplingCondition.notify_one();

  const Waiter waiter(*this);
  if (waiter.WouldDeadlock()) return false;
  const std::lock_guard lock(joinMutex);
  if (thread.joinable()) thread.join();
  return true;
}

void Sampler::Abandon() noexcept {
  const std::lock_guard lock(joinMutex);
  JoinInBackground(std::move(thread));
}

}  // namespace Yzo
