// The trace record and the writing of one line. DebugHandles.h opens and configures records.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ReturnStatus.h"

// Levels: the bits of a line's level, of traceType and of callbackMask.
inline constexpr std::uint32_t TRACE_ENTRY = 1;
inline constexpr std::uint32_t TRACE_INFO = 2;
inline constexpr std::uint32_t TRACE_PARAM = 4;
inline constexpr std::uint32_t TRACE_WARN = 8;
inline constexpr std::uint32_t TRACE_ERROR = 16;
inline constexpr std::uint32_t TRACE_EXIT = 32;
inline constexpr std::uint32_t TRACE_ALL = 63;

// Sinks: the bits of outputType. The custom sink writes only together with one of the others.
inline constexpr std::uint32_t OUTPUT_CONSOLE = 1;
inline constexpr std::uint32_t OUTPUT_FILE = 2;
inline constexpr std::uint32_t OUTPUT_CUSTOM = 4;
inline constexpr std::uint32_t OUTPUT_ALL = 7;

// Parts of the prefix: the bits of traceFormat.
inline constexpr std::uint32_t FORMAT_FUNCTION = 1;
inline constexpr std::uint32_t FORMAT_LINE = 2;
inline constexpr std::uint32_t FORMAT_TIME = 4;
inline constexpr std::uint32_t FORMAT_TAGS = 8;
inline constexpr std::uint32_t FORMAT_ALL = 15;

// The bits of debugFlags.
inline constexpr std::uint32_t FLAG_FLUSH_PACKAGE_LOG = 1;
inline constexpr std::uint32_t FLAG_FLUSH_GLOBAL_LOG = 2;
inline constexpr std::uint32_t FLAG_LOCKED = 4;
inline constexpr std::uint32_t FLAG_WRITE_PACKAGE_LOG = 8;
inline constexpr std::uint32_t FLAG_THREAD = 16;  // only recorded

// The DebugFlagsType values, by which "debug.conf" and the setters name those bits.
inline constexpr std::uint32_t DEBUG_SYNC = 1;
inline constexpr std::uint32_t DEBUG_LOCK = 2;
inline constexpr std::uint32_t DEBUG_THREAD = 4;
inline constexpr std::uint32_t DEBUG_LOG = 8;
inline constexpr std::uint32_t DEBUG_ALL = 15;

using DebugOutputFn = int (*)(const char* format, const char* prefix, const char* message);
using DebugFileOutputFn = int (*)(std::FILE* stream, const char* format, const char* prefix,
                                  const char* message);
using DebugCallback = void (*)(std::uint32_t levels, const char* message, std::uint32_t size);

// One per package name. It does not own its streams.
struct DebugHandle_t {
  DebugOutputFn consoleOutputFn;
  DebugOutputFn customOutputFn;
  DebugFileOutputFn fileOutputFn;
  DebugCallback callback;  // gets the levels of callbackMask, whatever the other masks say
  std::uint64_t callbackMask;
  std::FILE* globalLog;
  std::FILE* packageLog;
  std::uint64_t outputType;
  std::uint64_t traceType;
  std::uint16_t refCount;
  std::uint32_t debugFlags;
  std::uint32_t traceFormat;
  char packageName[1];  // runs on behind the record
};

// Writes one line, without allocating; a null handle does nothing. Any number of threads may trace
// at once, as long as none changes the handle. `file` is not printed.
ReturnStatus_t DebugTrace(DebugHandle_t* handle, const char* file, const char* function,
                          std::uint32_t line, std::uint32_t level, const char* format, ...);

// Milliseconds of the high-resolution counter in decimal, or "NA".
ReturnStatus_t GetDebugTimeStamp(char* buffer, std::uint32_t size);

// Readies a zero-filled record: one reference, the console as its sink and no level switched on.
ReturnStatus_t SetDebugHandleDefaults(DebugHandle_t* handle);

template <class Mask>
void SwitchBits(Mask& mask, std::uint64_t bits, bool on) {
  mask = static_cast<Mask>(on ? mask | bits : mask & ~bits);
}

// Sets or clears the bit of debugFlags that one DebugFlagsType value stands for.
void SwitchDebugFlag(DebugHandle_t& handle, std::uint32_t value, bool on);
