// CPUID and PCI configuration space through the kernel driver "ZEL-Driver", and ACPI tables.
// Test every result for RET_SUCCESS: a request that the driver fails gives 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "OsLayer.h"

struct CPUIDRegs_t {
  std::uint32_t reserved;
  std::uint32_t eax;  // in: the leaf
  std::uint32_t ebx;
  std::uint32_t ecx;  // in: the subleaf
  std::uint32_t edx;
};
static_assert(sizeof(CPUIDRegs_t) == 20 && offsetof(CPUIDRegs_t, eax) == 4 &&
              offsetof(CPUIDRegs_t, ebx) == 8 && offsetof(CPUIDRegs_t, ecx) == 12 &&
              offsetof(CPUIDRegs_t, edx) == 16);

// A size, directly followed by that many bytes.
struct SizedBuffer_t {
  // Zero-filled; null without memory.
  static OsPtr<SizedBuffer_t> Create(std::uint32_t size) {
    auto buffer = os_new<SizedBuffer_t>(size);
    if (buffer) buffer->size = size;
    return buffer;
  }

  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(this + 1); }

  std::uint32_t size;
};
static_assert(sizeof(SizedBuffer_t) == 4);

using PCIBuffer_t = SizedBuffer_t;
using ACPITableBuffer_t = SizedBuffer_t;

// These two nest, and may be called from any thread. The first use on the machine installs and
// starts the driver's service. The last one removes it, unless its process ever found the service
// running. A failed initialisation needs no termination, and the next one starts afresh.
ReturnStatus_t HWAPIInitialize();
ReturnStatus_t HWAPITerminate();

// The reads take no lock: the library must stay initialised while they run.

// `deviceAddress` holds the segment in bits 31..16, device and function in bits 15..8 and the bus
// in bits 7..0. Fills all of the buffer; the range must lie within 4096 bytes.
ReturnStatus_t PCIExRead(std::uint32_t deviceAddress, std::uint32_t RegisterOffset,
                         PCIBuffer_t* buffer);

ReturnStatus_t ReadCPUID(std::uint32_t processor, CPUIDRegs_t* regs);

// `size` receives the number of bytes read, or the table's size where the buffer is null or too
// small.
ReturnStatus_t GetACPITableEx(const char* tableName, ACPITableBuffer_t* buffer,
                              std::uint32_t* size);
