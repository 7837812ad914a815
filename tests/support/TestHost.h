// A host for tests, which knows only the module's public headers.
#pragma once

#include <gmock/gmock.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Eventually.h"
#include "IProviderApi.h"
#include "ProviderRef.h"

// A list that other threads add to, and that a test can wait on.
class Journal {
 public:
  void Add(const std::string& entry = {}) {
    const std::lock_guard lock(mutex);
    entries.push_back(entry);
    grown.notify_all();
  }

  [[nodiscard]] bool WaitFor(std::size_t count) const {
    std::unique_lock lock(mutex);
    return grown.wait_for(lock, kDeadline, [&] { return entries.size() >= count; });
  }

  std::vector<std::string> Entries() const {
    const std::lock_guard lock(mutex);
    return entries;
  }

  std::size_t Size() const { return Entries().size(); }

 private:
  mutable std::mutex mutex;
  mutable std::condition_variable grown;
  std::vector<std::string> entries;
};

class TestHost final : public Yzo::IFramework {
 public:
  void RaiseEvent(const std::string& event, std::int32_t flag) override {
    if (flag == 0) return notices.Add(event);
    EXPECT_EQ(flag, 1);
    samples.Add(event);
    if (onSample) onSample(event);
  }

  void CreateNode(const std::string& nodeClass, const std::string& name,
                  const std::string& entry) override {
    nodes.Add(nodeClass + " " + name + " " + entry);
    if (onCreateNode) onCreateNode(name);
  }

  std::string GetInstanceName() override { return "Stats"; }

  Journal notices, samples, nodes;
  std::function<void(const std::string& event)> onSample;
  std::function<void(const std::string& name)> onCreateNode;
};

using standin::ProviderRef;
using standin::Subscribe;

// Takes the first reference to a new provider, which must have come without one.
inline ProviderRef HoldNew(Yzo::IProvider* created) {
  EXPECT_EQ(created->AddRef(), 1u);
  return ProviderRef(static_cast<Yzo::IProviderMarshaled*>(created));
}

// Matches a callable that throws this member of the exception family.
template <class Exception>
auto Fails(std::int32_t code, testing::Matcher<std::string> message) {
  return testing::Throws<Exception>(testing::AllOf(
      testing::Field(&Yzo::YzoException::code, code),
      testing::ResultOf([](const Exception& error) { return std::string(error.what()); },
                        message)));
}
