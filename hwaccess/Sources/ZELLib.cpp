#include <mutex>

#include "DebugHandles.h"
#include "ZELCommon.h"

namespace {

constexpr std::uint32_t kConfigSpaceSize = 4096;

// The turn of one initialisation or termination, among threads and among processes. Whatever leaves
// the library down gives back the trace handle and the mutex handle as its turn ends.
class ApiTurn {
 public:
  ApiTurn() {
    // A process that is denied the named mutex goes on without it, as one in another logon session
    // does; the shared count does not depend on it.
    if (!hwapiMutex) hwapiMutex = KernelHandle(CreateMutexW(nullptr, FALSE, L"ZELLIB"));
    if (hwapiMutex) WaitForSingleObject(hwapiMutex.get(), INFINITE);
  }

  ~ApiTurn() {
    if (hwapiInitCount == 0) UnInitDebugHandle(std::exchange(hwapiTraceHandle, nullptr));
    if (hwapiMutex) ReleaseMutex(hwapiMutex.get());
    if (hwapiInitCount == 0) hwapiMutex.reset();
  }

 private:
  // Guards hwapiMutex itself, which one thread may close while another is about to wait for it.
  static inline std::mutex threadMutex;
  const std::lock_guard<std::mutex> threadLock{threadMutex};
};

}  // namespace

ReturnStatus_t HWAPIInitialize() {
  const ApiTurn turn;
  if (hwapiInitCount == 0) InitDebugHandle("ZELLIB", &hwapiTraceHandle);
  HWAPI_TRACE(TRACE_ENTRY, "HWAPIInitialize");
  const ReturnStatus_t status = hwapiInitCount == 0 ? OSHWAPIInitialize() : RET_SUCCESS;
  if (status == RET_SUCCESS) ++hwapiInitCount;
  HWAPI_TRACE(TRACE_EXIT, "HWAPIInitialize %s", status == RET_SUCCESS ? "Success" : "Failure");
  return status;
}

ReturnStatus_t HWAPITerminate() {
  const ApiTurn turn;
  HWAPI_TRACE(TRACE_ENTRY, "HWAPITerminate");
  if (hwapiInitCount == 0) return RET_FAILURE;
  const ReturnStatus_t status = --hwapiInitCount == 0 ? OSHWAPITerminate() : RET_SUCCESS;
  HWAPI_TRACE(TRACE_EXIT, "HWAPITerminate");
  return status;
}

ReturnStatus_t PCIExRead(std::uint32_t deviceAddress, std::uint32_t RegisterOffset,
                         PCIBuffer_t* buffer) {
  HWAPI_TRACE(TRACE_ENTRY, "PCIExRead");
  if (!buffer) return RET_NULL_POINTER;
  HWAPI_TRACE(TRACE_PARAM, "PCIExRead:RegisterOffset = %u size  = %u", RegisterOffset,
              buffer->size);
  if (std::uint64_t{RegisterOffset} + buffer->size > kConfigSpaceSize) return RET_INVALID_PARAM;
  const ReturnStatus_t status = OSPCIExRead(deviceAddress, RegisterOffset, buffer);
  HWAPI_TRACE(TRACE_EXIT, "PCIExRead");
  return status;
}

ReturnStatus_t ReadCPUID(std::uint32_t processor, CPUIDRegs_t* regs) {
  HWAPI_TRACE(TRACE_ENTRY, "ReadCPUID");
  if (!regs) return RET_NULL_POINTER;
  HWAPI_TRACE(TRACE_PARAM, "ReadCPUID: cpu = %ueax = %uecx =  %u", processor, regs->eax, regs->ecx);
  const ReturnStatus_t status = OSReadCPUID(processor, regs);
  HWAPI_TRACE(TRACE_EXIT, "ReadCPUID");
  return status;
}

ReturnStatus_t GetACPITableEx(const char* tableName, ACPITableBuffer_t* buffer,
                              std::uint32_t* size) {
  if (!tableName || !size) return RET_NULL_POINTER;
  HWAPI_TRACE(TRACE_ENTRY, "GetACPITableEx");
  HWAPI_TRACE(TRACE_PARAM, "GetACPITableEx: myTableName = %s", tableName);
  const ReturnStatus_t status = OSGetACPITableEx(tableName, buffer, size);
  HWAPI_TRACE(TRACE_EXIT, "GetACPITableEx");
  return status;
}
