#include "DebugHandles.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "DebugConf.h"
#include "DebugList.h"

namespace {

constexpr std::int32_t kMostHandles = 255;

enum class ConfState { Unread, Read, Failed };

ContainerHandle_t* DebugHandleList = nullptr;
ConfState confState = ConfState::Unread;
PackageVersion packageVersion;

DebugHandle_t* HandleAt(std::int32_t index) {
  return ItemAt<DebugHandle_t>(DebugHandleList, index);
}

DebugHandle_t* FindHandle(const char* packageName) {
  for (std::int32_t i = 0; DebugHandle_t* handle = HandleAt(i); ++i) {
    if (os_strcmp(handle->packageName, packageName) == 0) return handle;
  }
  return nullptr;
}

ReturnStatus_t CreateHandle(const char* packageName, DebugHandle_t** created) {
  if (HandleAt(kMostHandles - 1)) return RET_NO_MEMORY;
  if (confState == ConfState::Unread) {
    confState = ReadDebugConf() == RET_SUCCESS ? ConfState::Read : ConfState::Failed;
  }

  const auto length = static_cast<std::uint32_t>(os_strlen(packageName));
  auto handle = os_new<DebugHandle_t>(length);
  if (!handle) return RET_NO_MEMORY;
  os_strncpy(handle->packageName, packageName, length);
  SetDebugHandleDefaults(handle.get());

  ReturnStatus_t status = confState == ConfState::Read ? ApplyDebugConf(handle.get()) : RET_SUCCESS;
  if (status == RET_SUCCESS) status = Insert(DebugHandleList, handle.get());
  if (status == RET_SUCCESS) *created = handle.release();
  return status;
}

ReturnStatus_t TearDownIfUnused() {
  if (HandleAt(0)) return RET_SUCCESS;
  FreeDebugConfList();
  confState = ConfState::Unread;
  return UnInitContainer(std::exchange(DebugHandleList, nullptr)) == RET_SUCCESS ? RET_SUCCESS
                                                                                 : RET_FAILURE;
}

bool IsLocked(const DebugHandle_t& handle) { return handle.debugFlags & FLAG_LOCKED; }

ReturnStatus_t CheckChangeable(DebugHandle_t* handle) {
  if (!handle) return RET_NULL_POINTER;
  return IsDebugHandleValid(handle) && !IsLocked(*handle) ? RET_SUCCESS : RET_INVALID_PARAM;
}

template <class Field, class Value>
ReturnStatus_t SetField(DebugHandle_t* handle, Field DebugHandle_t::*field, Value value) {
  const ReturnStatus_t status = CheckChangeable(handle);
  if (status == RET_SUCCESS) handle->*field = value;
  return status;
}

template <class Pointer>
ReturnStatus_t SetPointer(DebugHandle_t* handle, Pointer DebugHandle_t::*field, Pointer value) {
  return value ? SetField(handle, field, value) : RET_NULL_POINTER;
}

template <class Change>
ReturnStatus_t ChangeAll(Change change) {
  for (std::int32_t i = 0; DebugHandle_t* handle = HandleAt(i); ++i) change(*handle);
  return RET_SUCCESS;
}

// One valid bit admits the mask, and then all of it is applied.
template <class Field>
ReturnStatus_t SetMask(DebugHandle_t* handle, Field DebugHandle_t::*field, std::uint32_t validBits,
                       std::int32_t mask, bool on) {
  if (const auto status = CheckChangeable(handle); status != RET_SUCCESS) return status;
  if (!(mask & validBits)) return RET_INVALID_PARAM;
  SwitchBits(handle->*field, mask, on);
  return RET_SUCCESS;
}

template <class Field>
ReturnStatus_t SetMaskAll(Field DebugHandle_t::*field, std::uint32_t validBits, std::int32_t mask,
                          bool on) {
  if (!(mask & validBits)) return RET_INVALID_PARAM;
  return ChangeAll([&](DebugHandle_t& handle) { SetMask(&handle, field, validBits, mask, on); });
}

void SwitchFirstFlag(DebugHandle_t& handle, std::initializer_list<std::uint32_t> order,
                     std::uint32_t flag, bool on) {
  const auto first = std::ranges::find_if(order, [&](std::uint32_t value) { return flag & value; });
  if (first != order.end()) SwitchDebugFlag(handle, *first, on);
}

}  // namespace

ReturnStatus_t InitDebugHandle(const char* packageName, DebugHandle_t** handle) {
  if (handle) *handle = nullptr;
  if (!packageName || !handle) return RET_NULL_POINTER;
  packageVersion.Write();

  if (!DebugHandleList) {
    const auto status =
        InitDebugList<DebugHandle_t, CompareDebugHandle>("DebugHandleList", &DebugHandleList);
    if (status != RET_SUCCESS) return status;
  }
  if (DebugHandle_t* open = FindHandle(packageName)) {
    if (open->refCount == std::numeric_limits<std::uint16_t>::max()) return RET_NO_MEMORY;
    ++open->refCount;
    *handle = open;
    return RET_SUCCESS;
  }

  const ReturnStatus_t status = CreateHandle(packageName, handle);
  // After a failed first open, no close would ever come to release the registry and the logs.
  if (status != RET_SUCCESS) TearDownIfUnused();
  return status;
}

ReturnStatus_t UnInitDebugHandle(DebugHandle_t* handle) {
  if (!handle) return RET_NULL_POINTER;
  DebugHandle_t* registered = DebugHandleList ? FindHandle(handle->packageName) : nullptr;
  if (!registered) return RET_FAILURE;
  if (--registered->refCount > 0) return RET_SUCCESS;

  if (DeleteByData(DebugHandleList, registered) != RET_SUCCESS) return RET_FAILURE;
  os_free(registered);
  return TearDownIfUnused();
}

ReturnStatus_t DebugHexDump(DebugHandle_t* handle, std::uint32_t level, const std::uint8_t* data,
                            std::uint64_t length, const char* file, const char* function,
                            std::uint32_t line) {
  if (!handle || !data) return RET_NULL_POINTER;
  if (!IsDebugHandleValid(handle)) return RET_INVALID_PARAM;

  DebugTrace(handle, "", "", 0, level,
             "                             --------------------Values------------------");
  for (std::uint64_t offset = 0; offset < length; offset += 8) {
    char bytes[8][5] = {};
    for (std::uint64_t i = 0; i < 8 && offset + i < length; ++i) {
      os_snprintf(bytes[i], sizeof bytes[i], "0x%02x", data[offset + i]);
    }
    const unsigned long long address = reinterpret_cast<std::uintptr_t>(data + offset);
    DebugTrace(handle, file, function, line, level, " Pos  0x%016llx:  %s %s %s %s %s %s %s %s ",
               address, bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6],
               bytes[7]);
  }
  return RET_SUCCESS;
}

ReturnStatus_t GetDebugLibVersion(LibVersion_t* version) { return packageVersion.CopyTo(version); }

bool IsDebugHandleValid(DebugHandle_t* handle) {
  return handle && DebugHandleList && FindHandle(handle->packageName);
}

std::int32_t CompareDebugHandle(const DebugHandle_t* a, const DebugHandle_t* b) {
  return CompareString(a->packageName, b->packageName);
}

ReturnStatus_t SetPackageLogFile(DebugHandle_t* handle, std::FILE* log) {
  return SetPointer(handle, &DebugHandle_t::packageLog, log);
}

ReturnStatus_t SetConsoleOutputFn(DebugHandle_t* handle, DebugOutputFn function) {
  return SetPointer(handle, &DebugHandle_t::consoleOutputFn, function);
}

ReturnStatus_t SetFileOutputFn(DebugHandle_t* handle, DebugFileOutputFn function) {
  return SetPointer(handle, &DebugHandle_t::fileOutputFn, function);
}

ReturnStatus_t SetCustomOutputFn(DebugHandle_t* handle, DebugOutputFn function) {
  return SetPointer(handle, &DebugHandle_t::customOutputFn, function);
}

ReturnStatus_t SetDebugCallback(DebugHandle_t* handle, DebugCallback callback) {
  return SetField(handle, &DebugHandle_t::callback, callback);
}

ReturnStatus_t SetDebugCallbackMask(DebugHandle_t* handle, std::uint32_t mask) {
  return SetField(handle, &DebugHandle_t::callbackMask, mask);
}

ReturnStatus_t SetTraceType(DebugHandle_t* handle, std::int32_t mask, bool on) {
  return SetMask(handle, &DebugHandle_t::traceType, TRACE_ALL, mask, on);
}

ReturnStatus_t SetOutputType(DebugHandle_t* handle, std::int32_t mask, bool on) {
  return SetMask(handle, &DebugHandle_t::outputType, OUTPUT_ALL, mask, on);
}

ReturnStatus_t SetTraceFormatType(DebugHandle_t* handle, std::int32_t mask, bool on) {
  return SetMask(handle, &DebugHandle_t::traceFormat, FORMAT_ALL, mask, on);
}

ReturnStatus_t SetGlobalLogFile(std::FILE* log) {
  if (!log) return RET_NULL_POINTER;
  return ChangeAll(
      [&](DebugHandle_t& handle) { SetField(&handle, &DebugHandle_t::globalLog, log); });
}

ReturnStatus_t SetTraceTypeAll(std::int32_t mask, bool on) {
  return SetMaskAll(&DebugHandle_t::traceType, TRACE_ALL, mask, on);
}

ReturnStatus_t SetOutputTypeAll(std::int32_t mask, bool on) {
  return SetMaskAll(&DebugHandle_t::outputType, OUTPUT_ALL, mask, on);
}

ReturnStatus_t SetTraceFormatTypeAll(std::int32_t mask, bool on) {
  return SetMaskAll(&DebugHandle_t::traceFormat, FORMAT_ALL, mask, on);
}

ReturnStatus_t SetDebugFlagsType(DebugHandle_t* handle, std::uint32_t flag, bool on) {
  // Callers can rely on 16 and 32 being accepted here, and changing nothing.
  constexpr std::uint32_t kAcceptedBits = 63;
  if (!handle) return RET_NULL_POINTER;
  if (!IsDebugHandleValid(handle) || !(flag & kAcceptedBits)) return RET_INVALID_PARAM;
  SwitchFirstFlag(*handle, {DEBUG_SYNC, DEBUG_LOG, DEBUG_THREAD, DEBUG_LOCK}, flag, on);
  return RET_SUCCESS;
}

ReturnStatus_t SetDebugFlagsTypeAll(std::uint32_t flag, bool on) {
  if (!(flag & DEBUG_ALL)) return RET_INVALID_PARAM;
  return ChangeAll([&](DebugHandle_t& handle) {
    SwitchFirstFlag(handle, {DEBUG_SYNC, DEBUG_LOCK, DEBUG_THREAD, DEBUG_LOG}, flag, on);
  });
}

ReturnStatus_t SetSyncFlagAll(bool on) {
  return ChangeAll(
      [&](DebugHandle_t& handle) { SwitchBits(handle.debugFlags, FLAG_FLUSH_GLOBAL_LOG, on); });
}
