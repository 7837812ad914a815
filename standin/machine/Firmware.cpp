#include "Firmware.h"

#include <cstring>

namespace standin {

std::vector<std::uint8_t> BuildMcfg(const std::vector<PciSegment>& segments) {
  std::vector<std::uint8_t> table = {'M', 'C', 'F', 'G'};
  const auto append = [&](std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) table.push_back(static_cast<std::uint8_t>(value >> 8 * i));
  };
  append(44 + 16 * segments.size(), 4);
  table.resize(44);
  for (const PciSegment& segment : segments) {
    append(segment.base, 8);
    append(segment.number, 2);
    append(segment.startBus, 1);
    append(segment.endBus, 1);
    append(0, 4);
  }
  return table;
}

Firmware::Firmware(HMODULE module)
    : redirect(REDIRECT_IMPORT(
          module, GetSystemFirmwareTable,
          [this](auto, DWORD provider, DWORD id, void* buffer, DWORD size) -> UINT {
            // The provider is spelled from its high byte down, the table from its low byte up.
            if (std::memcmp(&provider, "IPCA", 4) != 0 || std::memcmp(&id, "MCFG", 4) != 0)
              return 0;
            if (buffer && size >= mcfg.size())
              std::ranges::copy(mcfg, static_cast<std::uint8_t*>(buffer));
            return static_cast<UINT>(mcfg.size());
          })) {}

}  // namespace standin
