#pragma once

#include "Adapters.h"
#include "CounterService.h"
#include "Firmware.h"
#include "Wmi.h"

namespace standin {

// All that Wine lacks, attached to one module for this object's lifetime, which must end before the
// module is unloaded. There is no lock, because the module makes these calls one at a time; look at
// the parts or change them only while it is making none.
struct Machine {
  explicit Machine(HMODULE module)
      : firmware(module),
        counters(module, faults),
        adapters(module, faults, counters),
        wmi(module, faults) {
    DefineLiveCounters(counters);
  }

  // Queries, adapter handles and COM objects that the module holds.
  std::size_t OpenResources() const {
    return counters.OpenQueries() + adapters.OpenHandles() + std::abs(wmi.OpenObjects());
  }

  Faults faults;
  Firmware firmware;
  CounterService counters;
  Adapters adapters;
  Wmi wmi;
};

}  // namespace standin
