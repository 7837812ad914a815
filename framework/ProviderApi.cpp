#include "ProviderApi.h"

#include <cstring>

namespace Yzo {

class ProviderApi::Impl {
 public:
  Impl(const std::string& text, const ProviderFactoryTable* table)
      : manifest(text), factories(table) {}
  virtual ~Impl() = default;

  std::string manifest;
  const ProviderFactoryTable* factories;
};

ProviderApi::ProviderApi(const std::string& manifest, const ProviderFactoryTable* factories)
    : impl(std::make_unique<Impl>(manifest, factories)) {}

ProviderApi::~ProviderApi() = default;

std::int32_t ProviderApi::GetManifest(char* buffer, std::uint32_t* size) {
  const auto needed = static_cast<std::uint32_t>(impl->manifest.size() + 1);
  if (needed > *size) {
    *size = needed;
    return kBufferTooSmall;
  }
  std::memcpy(buffer, impl->manifest.c_str(), needed);
  return kCopied;
}

IProvider* ProviderApi::CreateInstance(IFramework* framework, const std::string& id,
                                       const std::string& config) {
  // Only the host framework's own provider can exist without a framework.
  const bool frameworkMissing = !framework && id != "Olvex.Yzo.Framework";
  const auto entry = impl->factories->find(id);
  if (frameworkMissing || entry == impl->factories->end() || !entry->second) {
    throw FrameworkException("Failed to create instance of " + id, kFrameworkError);
  }
  return entry->second(framework, config);
}

}  // namespace Yzo

void ProviderApiDestroy(IProviderApi* api) { delete api; }

std::int32_t ProviderApiRevision() { return 5; }
