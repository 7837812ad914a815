// Configuration-space reads.
#include <algorithm>

#include "DriverRequests.h"

namespace {

constexpr std::uint32_t kClassicSpaceSize = 256;

// One request for each dword that the range touches.
ReturnStatus_t OSPCIRead(std::uint32_t deviceAddress, std::uint32_t RegisterOffset,
                         PCIBuffer_t* buffer) {
  const DWORD code = HyperVEnabled ? kRequestPCIReadUnderHypervisor : kRequestPCIRead;
  for (std::uint32_t copied = 0; copied < buffer->size;) {
    const std::uint32_t offset = RegisterOffset + copied;
    const std::uint32_t lead = offset % 4;
    PCIReadRequest_t request{0, deviceAddress, offset - lead, 4, {}};
    DWORD returned = 0;
    if (!SendRequest(code, &request, sizeof request, returned)) {
      HWAPI_TRACE(TRACE_ERROR, "ERROR in OSPCIRead ret = %dBytes Returned%ld", kRequestFailed,
                  returned);
      return kRequestFailed;
    }
    const std::uint32_t count = std::min(buffer->size - copied, 4 - lead);
    std::copy_n(request.value + lead, count, buffer->Bytes() + copied);
    copied += count;
  }
  return RET_SUCCESS;
}

}  // namespace

ReturnStatus_t OSPCIExRead(std::uint32_t deviceAddress, std::uint32_t RegisterOffset,
                           PCIBuffer_t* buffer) {
  // A range that ends exactly at 256 goes through the memory-mapped window.
  const std::uint32_t size = buffer->size;
  if (RegisterOffset + size < kClassicSpaceSize && deviceAddress >> 16 == 0) {
    return OSPCIRead(deviceAddress, RegisterOffset, buffer);
  }

  std::uint64_t base = 0;
  if (const auto status = OSGetPCIExCfgBaseAddr(&base, deviceAddress); status != RET_SUCCESS) {
    HWAPI_TRACE(TRACE_ERROR, "OSPCIExRead: myPCIExBaseAddr read failed. ret = %d", status);
    return status;
  }
  const auto request = os_new<PCIExReadRequest_t>(size);
  if (!request) {
    HWAPI_TRACE(TRACE_ERROR, "ERROR in OSPCIExRead os_malloc ");
    return RET_NO_MEMORY;
  }
  *request = {0, kSpecialProcessor, deviceAddress, base, RegisterOffset, 0, size};

  DWORD returned = 0;
  if (!SendRequest(kRequestPCIExRead, request.get(), sizeof *request + size, returned)) {
    HWAPI_TRACE(TRACE_ERROR, "ERROR in OSPCIExRead ret = %dBytes Returned%ld", kRequestFailed,
                returned);
    return kRequestFailed;
  }
  return os_memcpy_s(buffer->Bytes(), size, request.get() + 1, size);
}
