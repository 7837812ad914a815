#include "NPUPerfCounter.h"

namespace Yzo {

AdapterProvider::ClassState NPUPerfCounter::classState({
    .root = "NPU",
    .label = "NPU",
    .rootHasId = true,
    .category = "NPU",
    .adapterFilter = "Olvex",
    .figures =
        {
            EngineUsage("ComputeEngineUtilization", "*3d*"),
            EngineUsage("CopyEngineUsage", "*copy*"),
            MemoryUsage("SharedMemoryUsage", "GPU Adapter Memory", "Shared Usage"),
            MemoryUsage("DedicatedMemoryUsage", "GPU Process Memory", "Dedicated Usage"),
            MemoryUsage("TotalMemoryCommitted", "GPU Process Memory", "Total Committed"),
        },
});

}  // namespace Yzo
