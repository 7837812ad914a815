// "debug.conf" in the current directory: lines of the form  package:key<value>.
// Only InitDebugHandle and UnInitDebugHandle use this, and their callers take turns.
#pragma once

#include <cstddef>

#include "DebugTrace.h"

// The size of a line buffer and of each token. A longer line counts as several.
inline constexpr std::size_t kConfLineSize = 256;

// The bits of setMask. A field means something only while its bit is set.
inline constexpr std::uint32_t CONF_TRACE_TYPE = 1;
inline constexpr std::uint32_t CONF_OUTPUT_TYPE = 2;
inline constexpr std::uint32_t CONF_TRACE_FORMAT_TYPE = 4;
inline constexpr std::uint32_t CONF_DEBUG_FLAGS_TYPE = 8;
inline constexpr std::uint32_t CONF_FILE_NAME = 16;
inline constexpr std::uint32_t CONF_SYNC_FLAG = 32;

struct DebugConfEntry_t {
  char name[64];
  std::uint32_t setMask;
  std::int32_t traceType;
  std::int32_t outputType;
  std::int32_t traceFormatType;
  std::int32_t debugFlagsType;
  std::uint8_t syncFlag;
  std::FILE* logFile;  // owned; opened for the first handle that needs it
  char fileName[64];
};

// Stops at the first bad line, and keeps the entries made so far for FreeDebugConfList. A missing
// file is no failure.
ReturnStatus_t ReadDebugConf();

// Applies the package's entry, then the "Global" one. Fails when a log cannot be opened.
ReturnStatus_t ApplyDebugConf(DebugHandle_t* handle);

// Closes every log and forgets the configuration.
ReturnStatus_t FreeDebugConfList();

ReturnStatus_t RemoveWhiteSpace(char* line);
ReturnStatus_t ParseDebugConfLine(char* line);
// The delimiter's index, or -1 where the text ends first.
std::int32_t SplitConfToken(const char* text, char delimiter, char* token);
// A 65536th entry gives RET_NO_MEMORY.
ReturnStatus_t AddDebugConfEntry(const char* package, const char* key, const char* value);
ReturnStatus_t ParseDebugConfKey(DebugConfEntry_t* entry, const char* key, const char* value);
// Succeeds with a null entry where there is none.
ReturnStatus_t FindDebugConfEntry(const char* name, DebugConfEntry_t** entry);
std::int32_t CompareDebugConfEntry(const DebugConfEntry_t* a, const DebugConfEntry_t* b);
