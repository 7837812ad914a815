#include "DebugTrace.h"

#include <utility>

#include "OsLayer.h"

namespace {

constexpr std::uint32_t kMessageBufferSize = 281;  // callbacks are told this size
constexpr std::uint32_t kLongestMessage = 255;
constexpr char kLineFormat[] = "%s %s";

constexpr std::pair<std::uint32_t, const char*> kLevelTags[] = {
    {TRACE_INFO, " Info "},       {TRACE_PARAM, " PARAM "}, {TRACE_WARN, " WARN "},
    {TRACE_ERROR, " **ERROR** "}, {TRACE_ENTRY, " --> "},   {TRACE_EXIT, " <-- "},
};

int WriteToConsole(const char* format, const char* prefix, const char* message) {
  return os_printf(format, prefix, message);
}

int WriteToStream(std::FILE* stream, const char* format, const char* prefix, const char* message) {
  return os_fprintf(stream, format, prefix, message);
}

class Prefix {
 public:
  Prefix(const DebugHandle_t& handle, const char* function, std::uint32_t line,
         std::uint32_t level) {
    if (handle.traceFormat & FORMAT_TAGS) {
      for (const auto& [bit, tag] : kLevelTags) {
        if (level & handle.traceType & bit) Append(tag);
      }
    }
    if (handle.traceFormat & FORMAT_FUNCTION) Append(" Fn:").Append(function);
    if (handle.traceFormat & FORMAT_LINE) {
      char digits[7];
      os_snprintf(digits, sizeof digits, "%u", line);
      Append(" Ln:").Append(digits);
    }
    if (handle.traceFormat & FORMAT_TIME) {
      char stamp[21];
      GetDebugTimeStamp(stamp, sizeof stamp);
      Append(" TS:").Append(stamp);
    }
  }

  const char* Text() const { return text; }

 private:
  Prefix& Append(const char* piece) {
    const auto length = static_cast<std::uint32_t>(os_strlen(text));
    os_strncpy(text + length, piece, sizeof text - 1 - length);
    return *this;
  }

  char text[100] = "\n";
};

bool ReachesSinks(const DebugHandle_t& handle, std::uint32_t level) {
  return (handle.outputType & (OUTPUT_CONSOLE | OUTPUT_FILE)) && (handle.traceType & level);
}

void WriteToSinks(const DebugHandle_t& handle, const char* prefix, const char* message) {
  const auto writeLog = [&](std::FILE* log, std::uint32_t flushFlag) {
    if (!handle.fileOutputFn || !log) return;
    handle.fileOutputFn(log, kLineFormat, prefix, message);
    // A caller's writer may give the stream any meaning, so only the default one is flushed.
    if ((handle.debugFlags & flushFlag) && handle.fileOutputFn == WriteToStream) os_fflush(log);
  };

  if ((handle.outputType & OUTPUT_CONSOLE) && handle.consoleOutputFn) {
    handle.consoleOutputFn(kLineFormat, prefix, message);
  }
  if (handle.outputType & OUTPUT_FILE) {
    if (handle.debugFlags & FLAG_WRITE_PACKAGE_LOG)
      writeLog(handle.packageLog, FLAG_FLUSH_PACKAGE_LOG);
    writeLog(handle.globalLog, FLAG_FLUSH_GLOBAL_LOG);
  }
  if ((handle.outputType & OUTPUT_CUSTOM) && handle.customOutputFn) {
    handle.customOutputFn(kLineFormat, prefix, message);
  }
}

}  // namespace

ReturnStatus_t DebugTrace(DebugHandle_t* handle, const char*, const char* function,
                          std::uint32_t line, std::uint32_t level, const char* format, ...) {
  if (!handle) return RET_NULL_POINTER;
  const auto callbackLevels =
      static_cast<std::uint32_t>(handle->callback ? handle->callbackMask & level : 0);
  if (!ReachesSinks(*handle, level) && !callbackLevels) return RET_SUCCESS;

  const Prefix prefix(*handle, function, line, level);
  char message[kMessageBufferSize] = {};
  std::va_list arguments;
  va_start(arguments, format);
  os_vsnprintf(message, kLongestMessage + 1, format, arguments);
  va_end(arguments);

  if (callbackLevels) handle->callback(callbackLevels, message, kMessageBufferSize);
  if (ReachesSinks(*handle, level)) WriteToSinks(*handle, prefix.Text(), message);
  return RET_SUCCESS;
}

ReturnStatus_t GetDebugTimeStamp(char* buffer, std::uint32_t size) {
  if (!buffer) return RET_NULL_POINTER;
  std::uint64_t milliseconds = 0;
  if (os_get_time_ms(&milliseconds) == RET_SUCCESS) {
    os_snprintf(buffer, size, "%llu", static_cast<unsigned long long>(milliseconds));
  } else {
    os_snprintf(buffer, size, "NA");
  }
  return RET_SUCCESS;
}

ReturnStatus_t SetDebugHandleDefaults(DebugHandle_t* handle) {
  if (!handle) return RET_NULL_POINTER;
  handle->consoleOutputFn = WriteToConsole;
  handle->customOutputFn = nullptr;
  handle->fileOutputFn = WriteToStream;
  handle->callback = nullptr;
  handle->callbackMask = TRACE_ALL;
  handle->globalLog = nullptr;
  handle->packageLog = nullptr;
  handle->outputType = OUTPUT_CONSOLE;
  handle->traceType = 0;
  handle->refCount = 1;
  handle->debugFlags = FLAG_WRITE_PACKAGE_LOG;
  handle->traceFormat = FORMAT_ALL;
  return RET_SUCCESS;
}

void SwitchDebugFlag(DebugHandle_t& handle, std::uint32_t value, bool on) {
  switch (value) {
    case DEBUG_SYNC:
      return SwitchBits(handle.debugFlags, FLAG_FLUSH_PACKAGE_LOG, on);
    case DEBUG_LOCK:
      return SwitchBits(handle.debugFlags, FLAG_LOCKED, on);
    case DEBUG_THREAD:
      return SwitchBits(handle.debugFlags, FLAG_THREAD, on);
    case DEBUG_LOG:
      return SwitchBits(handle.debugFlags, FLAG_WRITE_PACKAGE_LOG, on);
  }
}
