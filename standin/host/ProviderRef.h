/*
 * Ties one reference on a provider to a unique_ptr, whose deleter gives it back with Release
 * rather than delete.
 */
#pragma once

#include <memory>

#include "IProvider.h"

namespace standin {

struct ProviderReleaser {
  void operator()(Yzo::IProvider* provider) const { provider->Release(); }
};

using ProviderRef = std::unique_ptr<Yzo::IProviderMarshaled, ProviderReleaser>;

// Takes the first reference to a provider that was just created.
inline ProviderRef Hold(Yzo::IProvider* created) {
  // The pointer must not be null, and the cast below is unchecked: the object has to be an
  // IProviderMarshaled.
  created->AddRef();
  return ProviderRef(static_cast<Yzo::IProviderMarshaled*>(created));
}

inline void Subscribe(Yzo::IProvider& provider, const std::string& event, int intervalMs) {
  provider.RegisterEvent(
      event, nullptr, nullptr,
      R"({"body":{"TriggerSampling":{"SamplingInterval":)" + std::to_string(intervalMs) + "}}}");
}

}  // namespace standin
