// ProviderDelegate: the samplers of generic events.
#include <system_error>

#include "ProviderDelegate.h"
#include "Sampler.h"

namespace Yzo {
namespace {

// By identity, since another stop may have removed the entry and a start reused its name.
void Forget(std::map<std::string, std::shared_ptr<Sampler>>& table,
            const std::shared_ptr<Sampler>& sampler) {
  std::erase_if(table, [&](const auto& entry) { return entry.second == sampler; });
}

}  // namespace

void ProviderDelegate::StartSampling(const std::string& name, std::int32_t intervalMs) {
  std::unique_lock lock(threadsMutex);
  // Another start of this event can slip in while the lock is open for the stop.
  while (samplingThreads.contains(name)) {
    lock.unlock();
    StopSampling(name);
    lock.lock();
  }
  if (samplingClosed) return;

  const auto entry = samplingThreads.emplace(name, std::make_shared<Sampler>()).first;
  try {
    entry->second->Start([this, name, intervalMs](Sampler& sampler) {
      SamplingThread(this, name, intervalMs, sampler);
    });
  } catch (...) {
    samplingThreads.erase(entry);
    throw;
  }
}

void ProviderDelegate::StopSampling(const std::string& name) {
  std::unique_lock lock(threadsMutex);
  const auto entry = samplingThreads.find(name);
  if (entry == samplingThreads.end()) return;
  const std::shared_ptr<Sampler> sampler = entry->second;
  lock.unlock();

  // The entry stays in this case, for a later stop on another thread to join.
  if (!sampler->Stop()) {
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
  }

  lock.lock();
  Forget(samplingThreads, sampler);
}

void ProviderDelegate::StopAllSampling() noexcept {
  std::unique_lock lock(threadsMutex);
  samplingClosed = true;
  while (!samplingThreads.empty()) {
    const std::shared_ptr<Sampler> sampler = samplingThreads.begin()->second;
    lock.unlock();
    if (!sampler->Stop()) sampler->Abandon();
    lock.lock();
    Forget(samplingThreads, sampler);
  }
}

void ProviderDelegate::SamplingThread(ProviderDelegate* delegate, const std::string& name,
                                      std::int32_t intervalMs, Sampler& sampler) {
  // The host may destroy the delegate inside RaiseEvent. That stops the sampler, so nothing but the
  // sampler may be touched between RaiseEvent and the next test of its flag.
  for (std::chrono::milliseconds wait{0}; sampler.WaitWhileRunning(wait);
       wait = std::chrono::milliseconds(intervalMs)) {
    try {
      delegate->SampleProperty(name);
      delegate->framework->RaiseEvent(delegate->BuildSamplingEvent(name), kSamplingFlag);
    } catch (...) {
      // There is no caller to tell: this cycle is lost, and the next one tries again.
    }
  }
}

std::string ProviderDelegate::BuildSamplingEvent(const std::string& name) const {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  Json event;
  event[name] = {
      {"CurrentTime", std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count()},
      {"CurrentValue", MemberOrNull(CopyData(), name)},
      {"TriggerType", "Sampling"},
  };
  return event.dump();
}

}  // namespace Yzo
