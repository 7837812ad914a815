// The library's process-wide state and the operations behind its interface.
#pragma once

#include "DebugTrace.h"
#include "OsWindows.h"
#include "ZELLib.h"

// The content of the memory that all processes using the driver share. Any account may write it, so
// the count is good for nothing but comparing and counting.
struct SharedMemory_t {
  volatile LONG ReferenceCount;
};
static_assert(sizeof(SharedMemory_t) == 4);

using ServiceHandle = UniqueHandle<SC_HANDLE, CloseServiceHandle>;
using SharedMemoryView = UniqueHandle<SharedMemory_t*, UnmapViewOfFile>;

// All of this changes only inside HWAPIInitialize and HWAPITerminate, which take turns.
inline DebugHandle_t* hwapiTraceHandle = nullptr;
inline std::int32_t hwapiInitCount = 0;
inline KernelHandle hwapiMutex;
inline KernelHandle driverDevice;
inline KernelHandle sharedMemoryMapping;
inline SharedMemoryView SharedMemory;
// Once set it lasts for the process: a service that someone else started is theirs to remove.
inline std::int32_t driverAutoLoaded = 0;
inline std::uint8_t HyperVEnabled = 0;
inline ServiceHandle serviceManager;
inline wchar_t driverPath[256] = {};
// Protects the driver file from a start by this process until a stop by this process.
inline KernelHandle lockedDriverFile;

// A step of a routine traces under that routine's name.
#define HWAPI_TRACE_AS(routine, level, ...) \
  DebugTrace(hwapiTraceHandle, "ZELLib", routine, __LINE__, level, __VA_ARGS__)
#define HWAPI_TRACE(level, ...) HWAPI_TRACE_AS(__func__, level, __VA_ARGS__)

// ZELBasic.cpp
ReturnStatus_t OSHWAPIInitialize();
ReturnStatus_t OSHWAPITerminate();
ReturnStatus_t OSReadCPUID(std::uint32_t processor, CPUIDRegs_t* regs);

// DriverService.cpp. The four service routines give 1 for success and 0 for failure, and
// StartDriver needs the connection that RegisterDriver leaves in serviceManager.
bool checkDriverAutoLoaded();
int RegisterDriver();
int StartDriver();
int StopDriver();
int RemoveDriver();
ReturnStatus_t lockInstallFile();

// PCIRW.cpp
ReturnStatus_t OSPCIExRead(std::uint32_t deviceAddress, std::uint32_t RegisterOffset,
                           PCIBuffer_t* buffer);

// ACPITables.cpp
ReturnStatus_t OSGetACPITableEx(const char* tableName, ACPITableBuffer_t* buffer,
                                std::uint32_t* size);
ReturnStatus_t OSGetPCIExCfgBaseAddr(std::uint64_t* base, std::uint32_t deviceAddress);
