// The driver's life cycle across processes, and CPUID.
#include "DriverRequests.h"

namespace {

// Gives back, at the end of a life-cycle operation, what only an open device needs.
struct LifeCycleScope {
  ~LifeCycleScope() {
    // Closing this is a remote call, which must not be left to the module's unloading.
    serviceManager.reset();
    if (driverDevice) return;
    SharedMemory.reset();
    sharedMemoryMapping.reset();
  }
};

// The API mutex does not reach other logon sessions, so every change of the count is interlocked.
volatile LONG* ReferenceCount() { return &SharedMemory.get()->ReferenceCount; }

bool MapSharedMemory() {
  // A null access list lets the processes of every account map the count.
  SECURITY_DESCRIPTOR descriptor;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, TRUE};
  const bool openToAll = InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                         SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);

  sharedMemoryMapping = KernelHandle(
      CreateFileMappingW(INVALID_HANDLE_VALUE, openToAll ? &attributes : nullptr, PAGE_READWRITE, 0,
                         sizeof(SharedMemory_t), L"Global\\ZELDAPISharedMemory"));
  if (!sharedMemoryMapping) {
    HWAPI_TRACE_AS("OSHWAPIInitialize", TRACE_ERROR,
                   "OSHWAPIInitialize: CreateFileMapping failed %u\n", GetLastError());
    return false;
  }
  void* view =
      MapViewOfFile(sharedMemoryMapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedMemory_t));
  if (!view) {
    HWAPI_TRACE_AS("OSHWAPIInitialize", TRACE_ERROR, "OSHWAPIInitialize: MapViewOfFile failed %u\n",
                   GetLastError());
    return false;
  }
  SharedMemory = SharedMemoryView(static_cast<SharedMemory_t*>(view));
  return true;
}

void TraceAsInfoAndError(const char* message) {
  HWAPI_TRACE_AS("OSHWAPIInitialize", TRACE_INFO, "%s", message);
  HWAPI_TRACE_AS("OSHWAPIInitialize", TRACE_ERROR, "%s", message);
}

bool ProvideService() {
  if (checkDriverAutoLoaded()) {
    driverAutoLoaded = 1;
    return true;
  }
  HWAPI_TRACE_AS("OSHWAPIInitialize", TRACE_INFO, "OSHWAPIInitialize: Driver is not auto loaded");
  if (*ReferenceCount() != 0) return true;

  if (!RegisterDriver()) {
    TraceAsInfoAndError("OSHWAPIInitialize: RegisterDriver failed");
    return false;
  }
  if (!StartDriver()) {
    TraceAsInfoAndError("OSHWAPIInitialize: StartDriver failed");
    return false;
  }
  return true;
}

// After a failure here the service stays registered and running.
bool OpenDevice() {
  driverDevice = KernelHandle(CreateFileW(LR"(\\.\ZEL-Driver)", GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (driverDevice) return true;
  if (GetLastError() == ERROR_ACCESS_DISABLED_BY_POLICY) {
    TraceAsInfoAndError("Driver does not support non-olvex platforms");
  }
  HWAPI_TRACE_AS("OSHWAPIInitialize", TRACE_ERROR, "OSHWAPIInitialize: Error opening HWAPI");
  return false;
}

ReturnStatus_t getHyperVStatus() {
  HWAPI_TRACE(TRACE_ENTRY, "isHyperVEnabled ");
  CPUIDRegs_t regs{};
  regs.eax = 1;
  if (const ReturnStatus_t status = ReadCPUID(0, &regs); status != RET_SUCCESS) {
    HWAPI_TRACE(TRACE_ERROR, "\n read CPUID failed ");
    HWAPI_TRACE(TRACE_EXIT, "\n return status : 0x%x", status);
    return status;
  }
  HyperVEnabled = static_cast<std::uint8_t>(regs.ecx >> 31);
  HWAPI_TRACE(TRACE_INFO, "\n HyperV value : %u", HyperVEnabled);
  HWAPI_TRACE(TRACE_EXIT, "isHyperVEnabled ");
  return RET_SUCCESS;
}

}  // namespace

ReturnStatus_t OSHWAPIInitialize() {
  HWAPI_TRACE(TRACE_ENTRY, "OSHWAPIInitialize");
  if (driverDevice) {
    HWAPI_TRACE(TRACE_INFO, "OSHWAPIInitialize: HWAPI already open");
    InterlockedIncrement(ReferenceCount());
    return RET_SUCCESS;
  }

  const LifeCycleScope scope;
  if (!MapSharedMemory() || !ProvideService() || !OpenDevice()) return RET_FAILURE;
  HWAPI_TRACE(TRACE_INFO, "OSHWAPIInitialize: HWAPI Already open");
  const LONG users = InterlockedIncrement(ReferenceCount());
  HWAPI_TRACE(TRACE_INFO, "\n SharedMemory->ReferenceCount = %d", users);

  if (const ReturnStatus_t status = getHyperVStatus(); status != RET_SUCCESS) {
    OSHWAPITerminate();
    return status;
  }
  HWAPI_TRACE(TRACE_INFO, "\nHyperV is enabled %u", HyperVEnabled);
  HWAPI_TRACE(TRACE_EXIT, "OSHWAPIInitialize");
  return RET_SUCCESS;
}

ReturnStatus_t OSHWAPITerminate() {
  HWAPI_TRACE(TRACE_ENTRY, "OSHWAPITerminate");
  if (!driverDevice) {
    HWAPI_TRACE(TRACE_ERROR, "OSHWAPITerminate: HWAPI not initialized");
    return RET_INVALID_PARAM;
  }

  const LifeCycleScope scope;
  driverDevice.reset();
  const LONG users = InterlockedDecrement(ReferenceCount());
  HWAPI_TRACE(TRACE_INFO, "\n SharedMemory->ReferenceCount = %d", users);

  if (users == 0 && !driverAutoLoaded) {
    HWAPI_TRACE(TRACE_INFO, "Removing the driver if driver is not auto loaded");
    if (!StopDriver()) {
      HWAPI_TRACE(TRACE_ERROR, "OSHWAPITerminate: StopDriver failed");
      return RET_FAILURE;
    }
    if (!RemoveDriver()) {
      HWAPI_TRACE(TRACE_ERROR, "OSHWAPITerminate: RemoveDriver failed");
      return RET_FAILURE;
    }
  }
  HWAPI_TRACE(TRACE_EXIT, "OSHWAPITerminate");
  return RET_SUCCESS;
}

ReturnStatus_t OSReadCPUID(std::uint32_t processor, CPUIDRegs_t* regs) {
  const DWORD processorCount = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  HWAPI_TRACE(TRACE_INFO, "Number of logical processors : %d", processorCount);
  if (processor >= processorCount && processor != kSpecialProcessor) return RET_INVALID_PARAM;
  if (!regs) return RET_NULL_POINTER;

  CPUIDRequest_t request{};
  request.processor = processor;
  request.regs = *regs;
  DWORD returned = 0;
  if (!SendRequest(kRequestCPUID, &request, sizeof request, returned)) {
    HWAPI_TRACE(TRACE_ERROR, "ERROR in OSReadCPUID ret =  %dBytes Returned%ld", kRequestFailed,
                returned);
    return kRequestFailed;
  }
  *regs = request.regs;
  return RET_SUCCESS;
}
