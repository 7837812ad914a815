#pragma once

#include <atomic>

#include "ProviderBase.h"
#include "TestHost.h"

namespace Yzo {

inline constexpr char kDataSchema[] = R"({
  "type": "object",
  "properties": {"A": {"type": "number"}, "B": {"type": "number"}, "Tree": {"type": "object"}}
})";

inline std::string Capabilities(const std::string& entries) {
  return R"({"schema_type":"provider_capabilities","schema_revision":1,"body":{"PropertyCapabilities":)" +
         entries + "}}";
}

// A provider whose behaviour a test plugs in, and which records the hooks that were called.
class TestDelegate : public ProviderDelegate {
 public:
  using ProviderDelegate::ProviderDelegate;
  using ProviderDelegate::PublishData;

  ~TestDelegate() override {
    if (onDestroy) onDestroy();
  }

  void SampleProperty(const std::string& name) override {
    ++sampleCount;
    if (onSample) onSample(name);
  }
  void PassThrough(void* argument) override { hooks.Add(static_cast<const char*>(argument)); }
  void PrepareEvent(const std::string& name) override { hooks.Add("prepare " + name); }
  void ConfigureEvent(const std::string&, const std::string& settings) override {
    hooks.Add(settings);
  }
  void ReleaseEvent(const std::string& name) override { hooks.Add("release " + name); }

  std::atomic<int> sampleCount = 0;
  Journal hooks;
  std::function<void(const std::string& name)> onSample;
  std::function<void()> onDestroy;
};

// A provider as the host holds it, with its delegate still in reach.
template <class Delegate = TestDelegate>
struct TestProvider {
  explicit TestProvider(IFramework& host, const SchemaTexts& schemas = {{DATA, kDataSchema}},
                        const std::string& config = "{}", const std::string& capabilities = "{}") {
    auto owned = std::make_unique<Delegate>(&host, schemas, config, capabilities);
    delegate = owned.get();
    ref = HoldNew(new ProviderBase(std::move(owned)));
    provider = ref.get();
  }

  IProviderMarshaled* operator->() const { return provider; }
  IProviderMarshaled& operator*() const { return *provider; }

  Delegate* delegate;
  IProviderMarshaled* provider;
  ProviderRef ref;
};

}  // namespace Yzo
