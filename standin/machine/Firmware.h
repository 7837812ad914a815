#pragma once

#include <cstdint>
#include <vector>

#include "Hardware.h"
#include "ImportRedirect.h"

namespace standin {

struct PciSegment {
  std::uint64_t base;
  std::uint16_t number;
  std::uint8_t startBus;
  std::uint8_t endBus;
};

std::vector<std::uint8_t> BuildMcfg(const std::vector<PciSegment>& segments);

// Firmware whose only ACPI table is "MCFG".
class Firmware {
 public:
  explicit Firmware(HMODULE module);

  std::vector<std::uint8_t> mcfg = BuildMcfg({{kConfigWindowBase, 0, 0, 0xFF}});

 private:
  const ImportRedirect redirect;
};

}  // namespace standin
