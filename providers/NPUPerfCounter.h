#pragma once

#include "AdapterProvider.h"

namespace Yzo {

// "Olvex.Yzo.NPUPerf".
class NPUPerfCounter : public AdapterProvider {
 public:
  NPUPerfCounter(IFramework* host, const std::string& config)
      : AdapterProvider(host, config, classState) {}

 private:
  static ClassState classState;
};

}  // namespace Yzo
