#pragma once

#include <source_location>

#include "Container.h"
#include "DebugTrace.h"

// Nothing opens this handle, so the package's lines go nowhere.
inline DebugHandle_t* containerTraceHandle = nullptr;

// The lines of one call. The entry line is written on construction.
class ContainerTrace {
 public:
  using Place = std::source_location;

  struct Style {
    const char* source;
    const char* entryFormat = "\n(List Name: %s) Entered Function %s";
    const char* exitFormat = "\n(List Name: %s) return status : 0x%x";
  };

  // The exit line of a back end that refuses its handle.
  static constexpr char kRefusalFormat[] = "\n( List Name: %s)  return status : 0x%x";

  ContainerTrace(const Style& lineStyle, const char* functionName, const char* containerName,
                 Place place = Place::current())
      : style(lineStyle), function(functionName), name(containerName) {
    if (style.entryFormat) Write(place, TRACE_ENTRY, style.entryFormat, name, function);
  }

  ReturnStatus_t Exit(ReturnStatus_t status, Place place = Place::current()) const {
    Write(place, TRACE_EXIT, style.exitFormat, name, status);
    return status;
  }

  // An error line, then the exit line in the given format or the usual one.
  ReturnStatus_t Fail(ReturnStatus_t status, const char* message, const char* exitFormat = nullptr,
                      Place place = Place::current()) const {
    Write(place, TRACE_ERROR, "%s", message);
    Write(place, TRACE_EXIT, exitFormat ? exitFormat : style.exitFormat, name, status);
    return status;
  }

  template <class... Args>
  void Write(Place place, std::uint32_t level, const char* format, Args... args) const {
    DebugTrace(containerTraceHandle, style.source, function, place.line(), level, format, args...);
  }

 private:
  Style style;
  const char* function;
  const char* name;
};

inline constexpr char kNoMemoryMessage[] = "\nNo Memory. ";
inline constexpr char kInvalidIndexMessage[] = "\n Invalid Index. ";
inline constexpr char kNullItemMessage[] = "\n Memory not allocated for data.";
