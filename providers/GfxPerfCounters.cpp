#include "GfxPerfCounters.h"

namespace Yzo {
namespace {

std::vector<AdapterFigure> GraphicsFigures() {
  return {
      EngineUsage("3DEngineUsage", "*3d*"),
      MemoryUsage("SharedGPU", "GPU Adapter Memory", "Shared Usage"),
      EngineUsage("CopyEngineUsage", "*copy*"),
      EngineUsage("VideoDecodeEngineUsage", "*videodecode*"),
      EngineUsage("VideoProcessingEngineUsage", "*videoprocessing*"),
  };
}

}  // namespace

AdapterProvider::ClassState iGfxPerfCounter::classState({
    .root = "IGFX",
    .label = "iGfx",
    .rootHasId = false,
    .category = "GPU",
    .adapterFilter = "Olvex",
    .figures = GraphicsFigures(),
});

AdapterProvider::ClassState DGfxPerfCounter::classState({
    .root = "DGFX",
    .label = "DGfx",
    .rootHasId = true,
    .category = "GPU",
    .adapterFilter = "Discrete",
    .figures = GraphicsFigures(),
});

}  // namespace Yzo
