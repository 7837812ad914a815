// Trace handles, shared by package name and configured from "debug.conf".
// There is no lock here: callers take turns at opening, closing and the setters.
#pragma once

#include "DebugTrace.h"
#include "LibVersion.h"

// Opens the package's handle, or adds a reference to it. The first open reads "debug.conf"; without
// a readable one the handle writes nothing. A 256th package gives RET_NO_MEMORY. On failure the
// handle is null, which is safe to trace through.
ReturnStatus_t InitDebugHandle(const char* packageName, DebugHandle_t** handle);

// Drops one reference. The last close of all also closes the logs and forgets the configuration.
ReturnStatus_t UnInitDebugHandle(DebugHandle_t* handle);

// A header line, then one line per eight bytes.
ReturnStatus_t DebugHexDump(DebugHandle_t* handle, std::uint32_t level, const std::uint8_t* data,
                            std::uint64_t length, const char* file, const char* function,
                            std::uint32_t line);

ReturnStatus_t GetDebugLibVersion(LibVersion_t* version);
bool IsDebugHandleValid(DebugHandle_t* handle);
std::int32_t CompareDebugHandle(const DebugHandle_t* a, const DebugHandle_t* b);

// These refuse a handle that is locked or not registered, and a mask without a valid bit, with
// RET_INVALID_PARAM. Streams stay the caller's.
ReturnStatus_t SetPackageLogFile(DebugHandle_t* handle, std::FILE* log);
ReturnStatus_t SetConsoleOutputFn(DebugHandle_t* handle, DebugOutputFn function);
ReturnStatus_t SetFileOutputFn(DebugHandle_t* handle, DebugFileOutputFn function);
ReturnStatus_t SetCustomOutputFn(DebugHandle_t* handle, DebugOutputFn function);
ReturnStatus_t SetDebugCallback(DebugHandle_t* handle, DebugCallback callback);  // null removes it
ReturnStatus_t SetDebugCallbackMask(DebugHandle_t* handle, std::uint32_t mask);
ReturnStatus_t SetTraceType(DebugHandle_t* handle, std::int32_t mask, bool on);
ReturnStatus_t SetOutputType(DebugHandle_t* handle, std::int32_t mask, bool on);
ReturnStatus_t SetTraceFormatType(DebugHandle_t* handle, std::int32_t mask, bool on);

// These change every handle that is not locked.
ReturnStatus_t SetGlobalLogFile(std::FILE* log);
ReturnStatus_t SetTraceTypeAll(std::int32_t mask, bool on);
ReturnStatus_t SetOutputTypeAll(std::int32_t mask, bool on);
ReturnStatus_t SetTraceFormatTypeAll(std::int32_t mask, bool on);

// These reach locked handles too. Of several DebugFlagsType values only one takes effect, and
// callers can rely on which: the first of sync, log, thread, lock for one handle, and the first of
// sync, lock, thread, log for all.
ReturnStatus_t SetDebugFlagsType(DebugHandle_t* handle, std::uint32_t flag, bool on);
ReturnStatus_t SetDebugFlagsTypeAll(std::uint32_t flag, bool on);
ReturnStatus_t SetSyncFlagAll(bool on);
