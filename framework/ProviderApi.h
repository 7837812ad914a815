#pragma once

#include <functional>
#include <map>
#include <memory>

#include "IProviderApi.h"

namespace Yzo {

using ProviderFactory = std::function<IProvider*(IFramework*, const std::string& config)>;
using ProviderFactoryTable = std::map<std::string, ProviderFactory>;

class ProviderApi : public IProviderApi {
 public:
  // The manifest is copied. The table is only read, and must outlive this object.
  ProviderApi(const std::string& manifest, const ProviderFactoryTable* factories);
  ~ProviderApi() override;

  std::int32_t GetManifest(char* buffer, std::uint32_t* size) override;
  IProvider* CreateInstance(IFramework* framework, const std::string& id,
                            const std::string& config) override;

 private:
  class Impl;
  std::unique_ptr<const Impl> impl;
};

}  // namespace Yzo
