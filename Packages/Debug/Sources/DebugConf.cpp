#include "DebugConf.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "DebugList.h"

namespace {

constexpr char kGlobalPackage[] = "Global";
constexpr std::uint32_t kMostEntries = 65535;

ContainerHandle_t* DebugConfList = nullptr;
std::uint32_t entryCount = 0;

// A key whose value is a run of two-letter codes. The code at position i stands for bit i.
struct CodeKey {
  std::string_view name;
  std::string_view codes;
  std::uint32_t setBit;
  std::int32_t DebugConfEntry_t::*field;
};

constexpr CodeKey kCodeKeys[] = {
    {"TraceType", "EnInPaWaErEx", CONF_TRACE_TYPE, &DebugConfEntry_t::traceType},
    {"OutputType", "CoFiIn", CONF_OUTPUT_TYPE, &DebugConfEntry_t::outputType},
    {"TraceFormatType", "FnLnTiTd", CONF_TRACE_FORMAT_TYPE, &DebugConfEntry_t::traceFormatType},
    {"DebugFlagsType", "SyLoTrLg", CONF_DEBUG_FLAGS_TYPE, &DebugConfEntry_t::debugFlagsType},
};

// 0 for an unknown code.
std::int32_t BitsOf(std::string_view code, const CodeKey& key) {
  std::int32_t bits = 0;
  for (std::size_t i = 0; 2 * i < key.codes.size(); ++i) {
    if (code == "Al" || code == key.codes.substr(2 * i, 2)) bits |= 1 << i;
  }
  return bits;
}

ReturnStatus_t ParseCodes(DebugConfEntry_t& entry, const CodeKey& key, std::string_view value) {
  std::int32_t gathered = 0;
  for (std::size_t at = 0; at < value.size(); at += 2) {
    const std::string_view code = value.substr(at, 2);
    if (code == "No") {
      gathered = 0;
    } else if (const std::int32_t bits = BitsOf(code, key)) {
      gathered |= bits;
    } else {
      return RET_FAILURE;
    }
  }
  entry.*key.field = gathered;
  entry.setMask |= key.setBit;
  return RET_SUCCESS;
}

ReturnStatus_t AppendEntry(const char* package, DebugConfEntry_t** appended) {
  if (entryCount == kMostEntries) return RET_NO_MEMORY;
  auto entry = os_new<DebugConfEntry_t>();
  if (!entry) return RET_NO_MEMORY;
  os_strncpy(entry->name, package, sizeof entry->name - 1);
  if (const auto status = Insert(DebugConfList, entry.get()); status != RET_SUCCESS) return status;
  ++entryCount;
  *appended = entry.release();
  return RET_SUCCESS;
}

ReturnStatus_t ApplyEntry(const char* name, DebugHandle_t& handle, std::FILE*& log) {
  DebugConfEntry_t* entry = nullptr;
  FindDebugConfEntry(name, &entry);
  if (!entry) return RET_SUCCESS;

  if (entry->setMask & CONF_FILE_NAME) {
    if (!entry->logFile) entry->logFile = os_fopen(entry->fileName, "w");
    if (!entry->logFile) return RET_FAILURE;
    log = entry->logFile;
  }
  if (entry->setMask & CONF_TRACE_TYPE) handle.traceType = entry->traceType;
  if (entry->setMask & CONF_OUTPUT_TYPE) handle.outputType = entry->outputType;
  if (entry->setMask & CONF_TRACE_FORMAT_TYPE) handle.traceFormat = entry->traceFormatType;
  if (entry->setMask & CONF_DEBUG_FLAGS_TYPE) {
    for (const std::uint32_t value : {DEBUG_SYNC, DEBUG_LOCK, DEBUG_THREAD, DEBUG_LOG}) {
      SwitchDebugFlag(handle, value, entry->debugFlagsType & value);
    }
  }
  if (entry->setMask & CONF_SYNC_FLAG)
    SwitchBits(handle.debugFlags, FLAG_FLUSH_GLOBAL_LOG, entry->syncFlag);
  return RET_SUCCESS;
}

}  // namespace

ReturnStatus_t ReadDebugConf() {
  const std::unique_ptr<std::FILE, decltype(&os_fclose)> file(os_fopen("debug.conf", "r"),
                                                              os_fclose);
  if (!file) return RET_SUCCESS;

  ReturnStatus_t status =
      InitDebugList<DebugConfEntry_t, CompareDebugConfEntry>("DebugConfList", &DebugConfList);
  char line[kConfLineSize] = {};
  while (status == RET_SUCCESS && os_fgets(line, sizeof line, file.get())) {
    RemoveWhiteSpace(line);
    status = ParseDebugConfLine(line);
  }
  return status;
}

ReturnStatus_t ApplyDebugConf(DebugHandle_t* handle) {
  if (!handle) return RET_NULL_POINTER;
  const ReturnStatus_t status = ApplyEntry(handle->packageName, *handle, handle->packageLog);
  return status == RET_SUCCESS ? ApplyEntry(kGlobalPackage, *handle, handle->globalLog) : status;
}

ReturnStatus_t FreeDebugConfList() {
  if (!DebugConfList) return RET_SUCCESS;
  while (auto* entry = ItemAt<DebugConfEntry_t>(DebugConfList, 0)) {
    if (entry->logFile) os_fclose(std::exchange(entry->logFile, nullptr));
    if (DeleteByData(DebugConfList, entry) != RET_SUCCESS) return RET_FAILURE;
    os_free(entry);
    --entryCount;
  }
  return UnInitContainer(std::exchange(DebugConfList, nullptr)) == RET_SUCCESS ? RET_SUCCESS
                                                                               : RET_FAILURE;
}

ReturnStatus_t RemoveWhiteSpace(char* line) {
  if (!line) return RET_NULL_POINTER;
  // Not isspace, which follows the host's locale.
  const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  char* const end = std::find(line, line + kConfLineSize - 1, '\0');
  std::fill(std::remove_if(line, end, isSpace), line + kConfLineSize, '\0');
  return RET_SUCCESS;
}

ReturnStatus_t ParseDebugConfLine(char* line) {
  if (!line) return RET_NULL_POINTER;
  const std::string_view text = line;
  if (text.empty() || text[0] == '#' || text == "[PACKAGES]" || text == "[GLOBAL]")
    return RET_SUCCESS;

  char package[kConfLineSize], key[kConfLineSize], value[kConfLineSize];
  const auto take = [&](char delimiter, char* token) {
    const std::int32_t index = SplitConfToken(line, delimiter, token);
    line += index + 1;
    return index >= 0;
  };
  if (!take(':', package) || !take('<', key) || !take('>', value)) return RET_FAILURE;
  return AddDebugConfEntry(package, key, value);
}

std::int32_t SplitConfToken(const char* text, char delimiter, char* token) {
  if (!text || !token) return RET_NULL_POINTER;
  std::int32_t index = 0;
  for (; text[index] && text[index] != delimiter; ++index) token[index] = text[index];
  token[index] = '\0';
  return text[index] ? index : -1;
}

ReturnStatus_t AddDebugConfEntry(const char* package, const char* key, const char* value) {
  if (!package || !key || !value || !DebugConfList) return RET_NULL_POINTER;
  DebugConfEntry_t* entry = nullptr;
  if (FindDebugConfEntry(package, &entry) != RET_SUCCESS) return RET_FAILURE;
  if (!entry) {
    if (const auto status = AppendEntry(package, &entry); status != RET_SUCCESS) return status;
  }
  return ParseDebugConfKey(entry, key, value);
}

ReturnStatus_t ParseDebugConfKey(DebugConfEntry_t* entry, const char* key, const char* value) {
  if (!entry || !key || !value) return RET_NULL_POINTER;
  const std::string_view name = key;
  for (const CodeKey& codeKey : kCodeKeys) {
    if (name == codeKey.name) return ParseCodes(*entry, codeKey, value);
  }
  if (name == "FileName") {
    os_strncpy(entry->fileName, value, sizeof entry->fileName - 1);
    entry->setMask |= CONF_FILE_NAME;
    return RET_SUCCESS;
  }
  if (name != "SyncFlag") return RET_FAILURE;
  if (os_strcmp(entry->name, kGlobalPackage) == 0) {
    entry->syncFlag = os_strcmp(value, "Y") == 0;
    entry->setMask |= CONF_SYNC_FLAG;
  }
  return RET_SUCCESS;
}

ReturnStatus_t FindDebugConfEntry(const char* name, DebugConfEntry_t** entry) {
  if (!name || !entry) return RET_NULL_POINTER;
  *entry = nullptr;
  // A name that would be stored cut equals no stored name.
  if (os_strlen(name) >= sizeof(DebugConfEntry_t::name)) return RET_SUCCESS;
  for (std::int32_t i = 0; auto* candidate = ItemAt<DebugConfEntry_t>(DebugConfList, i); ++i) {
    if (os_strcmp(candidate->name, name) == 0) *entry = candidate;
  }
  return RET_SUCCESS;
}

std::int32_t CompareDebugConfEntry(const DebugConfEntry_t* a, const DebugConfEntry_t* b) {
  return std::clamp(os_strncmp(a->name, b->name, sizeof a->name), -1, 1);
}
