#pragma once

#include "VantryProviderBase.h"

namespace Yzo {

// "Olvex.Yzo.SysPerf".
class SystemPerfCounter : public VantryProviderBase {
 public:
  SystemPerfCounter(IFramework* host, const std::string& config);

  // Refreshes the whole document, whatever the name. A figure that cannot be read is null; hosts
  // can rely on all of them being null, without an error, once PerfCounterInitFailed is set.
  void SampleProperty(const std::string& name) override;

 private:
  static void ResetData(Json& document);
  void BuildCounterMap();

  static const SchemaTexts ProviderSchemas;
  // Puts the samples of all instances in turn.
  static inline std::mutex ProviderMutex;

  std::map<std::string, CounterInfo> CounterMap;
};

}  // namespace Yzo
