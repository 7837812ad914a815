#include "SystemPerfCounter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "YzoExceptions.h"

namespace Yzo {
namespace {

// Hosts can rely on the annotations as they stand, although the disk rates are bytes per second.
constexpr char kDataSchema[] = R"({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "title": "System Perf Counter Provider Data Schema",
  "description": "System Perf Counter Provider Config Schema",
  "type": "object",
  "additionalProperties": false,
  "required": [
    "Uptime", "ThreadCount", "ProcessCount", "MemoryUsage", "MemoryInUse",
    "DiskActiveTime", "DiskReadSpeed", "DiskWriteSpeed", "TotalIdleTime", "TotalBusyTime"
  ],
  "properties": {
    "Uptime": {
      "$id": "#/root/Uptime/", "title": "Uptime", "units": "sec",
      "type": ["number", "null"], "readOnly": true, "examples": [0.0]
    },
    "ThreadCount": {
      "$id": "#/root/ThreadCount/", "title": "ThreadCount", "units": "",
      "type": ["number", "null"], "readOnly": true, "examples": [0.0]
    },
    "ProcessCount": {
      "$id": "#/root/ProcessCount/", "title": "ProcessCount", "units": "",
      "type": ["number", "null"], "readOnly": true, "examples": [0.0]
    },
    "MemoryInUse": {
      "$id": "#/root/MemoryInUse/", "title": "MemoryInUse", "units": "",
      "type": ["number", "null"], "readOnly": true, "examples": [0.0]
    },
    "MemoryUsage": {
      "$id": "#/root/MemoryUsage/", "title": "MemoryUsage", "units": "% Bytes",
      "type": ["number", "null"], "readOnly": true, "examples": [0.0]
    },
    "TotalIdleTime": {
      "$id": "#/root/TotalIdleTime", "title": "TotalIdleTime", "units": "percent",
      "type": ["number", "null"], "readOnly": true, "examples": [0.0]
    },
    "TotalBusyTime": {
      "$id": "#/root/TotalBusyTime", "title": "TotalBusyTime", "units": "percent",
      "type": ["number", "null"], "readOnly": true, "examples": [0.0]
    },
    "DiskActiveTime": {
      "$id": "#/root/DiskActiveTime/", "title": "DiskActiveTime", "units": "% Time",
      "type": "array", "required": ["Instance", "Value"],
      "properties": {
        "Instance": {
          "$id": "#/root/DiskActiveTime/Instance", "title": "Instance",
          "type": ["number", "null"], "readOnly": true, "examples": [0.0]
        },
        "Value": {
          "$id": "#/root/DiskActiveTime/Value", "title": "Value",
          "type": ["number", "null"], "readOnly": true, "examples": [0.0]
        }
      }
    },
    "DiskReadSpeed": {
      "$id": "#/root/DiskReadSpeed/", "title": "DiskReadSpeed", "units": "KB/sec",
      "type": "array", "required": ["Instance", "Value"],
      "properties": {
        "Instance": {
          "$id": "#/root/DiskReadSpeed/Instance", "title": "Instance",
          "type": ["number", "null"], "readOnly": true, "examples": [0.0]
        },
        "Value": {
          "$id": "#/root/DiskReadSpeed/Value", "title": "Value",
          "type": ["number", "null"], "readOnly": true, "examples": [0.0]
        }
      }
    },
    "DiskWriteSpeed": {
      "$id": "#/root/DiskWriteSpeed/", "title": "DiskWriteSpeed", "units": "KB/sec",
      "type": "array", "required": ["Instance", "Value"],
      "properties": {
        "Instance": {
          "$id": "#/root/DiskWriteSpeed/Instance", "title": "Instance",
          "type": ["number", "null"], "readOnly": true, "examples": [0.0]
        },
        "Value": {
          "$id": "#/root/DiskWriteSpeed/Value", "title": "Value",
          "type": ["number", "null"], "readOnly": true, "examples": [0.0]
        }
      }
    }
  }
})";

// Null for a text that does not begin with a number. Not stod, which follows the host's locale.
Json ParseNumber(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  double number = 0;
  const bool parsed =
      std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc();
  return parsed ? Json(number) : Json();
}

// Null also for an idle time so far out of range that it has no 32-bit integer.
Json BusyTime(const Json& idleTime) {
  if (idleTime.is_null()) return nullptr;
  const auto idle = idleTime.get<double>();
  if (std::abs(idle) > std::numeric_limits<std::int32_t>::max()) return nullptr;
  return 100 - static_cast<std::int64_t>(idle);
}

}  // namespace

const SchemaTexts SystemPerfCounter::ProviderSchemas = {{DATA, kDataSchema}};

SystemPerfCounter::SystemPerfCounter(IFramework* host, const std::string& config)
    : VantryProviderBase(host, ProviderSchemas, config) {
  const std::lock_guard lock(ProviderMutex);
  ResetData(GetData());
  BuildCounterMap();
}

void SystemPerfCounter::BuildCounterMap() {
  CounterMap = {
      {"Uptime", {"", "System", "System Up Time"}},
      {"ThreadCount", {"", "System", "Threads"}},
      {"ProcessCount", {"", "System", "Processes"}},
      {"TotalIdleTime", {"_Total", "Processor", "% Idle Time"}},
      {"MemoryUsage", {"", "Memory", "% Committed Bytes In Use"}},
      {"DiskActiveTime", {"*", "PhysicalDisk", "% Disk Time"}},
      {"DiskReadSpeed", {"*", "PhysicalDisk", "Disk Read Bytes/sec"}},
      {"DiskWriteSpeed", {"*", "PhysicalDisk", "Disk Write Bytes/sec"}},
  };
}

void SystemPerfCounter::ResetData(Json& document) {
  for (const char* key : {"Uptime", "ThreadCount", "ProcessCount", "MemoryUsage", "TotalIdleTime",
                          "TotalBusyTime", "MemoryInUse"}) {
    document[key] = nullptr;
  }
  for (const char* key : {"DiskActiveTime", "DiskReadSpeed", "DiskWriteSpeed"}) {
    document[key][0]["Instance"] = nullptr;
    document[key][0]["Value"] = nullptr;
  }
}

void SystemPerfCounter::SampleProperty(const std::string&) {
  const std::lock_guard lock(ProviderMutex);
  if (PerfCounterInitFailed) return;
  Json document = BeginSample();
  ResetData(document);
  if (SharedPerfCounterRefCount == 0) {
    PublishData(std::move(document));
    throw YzoException(kNoLibraryMessage, kGeneralError);
  }

  for (const auto& [key, info] : CounterMap) ReadCounter("System", info, document, key, "Olvex");
  if (std::string text; GetMemoryInUse(text)) document["MemoryInUse"] = ParseNumber(text);
  document["TotalBusyTime"] = BusyTime(document["TotalIdleTime"]);

  if (!IsSerialisable(document)) ResetData(document = nullptr);
  PublishData(std::move(document));
}

}  // namespace Yzo
