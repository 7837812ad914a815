#pragma once

#include "AdapterProvider.h"

namespace Yzo {

// "Olvex.Yzo.IGfxPerf": every adapter of the library's GPU list, discrete ones included.
class iGfxPerfCounter : public AdapterProvider {
 public:
  iGfxPerfCounter(IFramework* host, const std::string& config)
      : AdapterProvider(host, config, classState) {}

 private:
  static ClassState classState;
};

// "Olvex.Yzo.DGfxPerf": those adapters whose description contains "Discrete".
class DGfxPerfCounter : public AdapterProvider {
 public:
  DGfxPerfCounter(IFramework* host, const std::string& config)
      : AdapterProvider(host, config, classState) {}

 private:
  static ClassState classState;
};

}  // namespace Yzo
