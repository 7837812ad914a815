// Texts, files, time and mutexes, where they need Windows or its runtime.
#include <share.h>

#include <cstring>

#include "OsWindows.h"

ReturnStatus_t os_last_error() {
  const auto error = static_cast<ReturnStatus_t>(GetLastError());
  return error == RET_SUCCESS ? RET_FAILURE : error;
}

std::string os_to_utf8(std::wstring_view text) {
  const auto convert = [&](char* buffer, std::size_t size) {
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), buffer, static_cast<int>(size),
                               nullptr, nullptr);
  };
  std::string utf8(convert(nullptr, 0), '\0');
  if (!utf8.empty()) utf8.resize(convert(utf8.data(), utf8.size()));
  return utf8;
}

char* os_strtok(char* text, const char* delimiters, char** context) {
  if (!delimiters || !context || (!text && !*context)) return nullptr;
  return strtok_s(text, delimiters, context);
}

std::FILE* os_fopen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  // The sharing of fopen_s, spelled out because not every runtime enforces it there.
  return _fsopen(path, mode, std::strpbrk(mode, "wa+") ? _SH_DENYRW : _SH_DENYWR);
}

ReturnStatus_t os_localtime(std::tm* time, const std::int64_t* seconds) {
  if (!time || !seconds || *seconds < 0) return RET_FAILURE;
  return _localtime64_s(time, seconds) == 0 ? RET_SUCCESS : RET_FAILURE;
}

ReturnStatus_t os_get_local_time(LocalTime_t* time) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const auto byte = [](WORD value) { return static_cast<std::uint8_t>(value); };
  *time = {byte(now.wSecond), byte(now.wMinute), byte(now.wHour),
           byte(now.wMonth),  now.wYear,         byte(now.wDay)};
  return RET_SUCCESS;
}

ReturnStatus_t os_get_time_string(char** text) {
  if (!text) return RET_NULL_POINTER;
  const std::int64_t now = os_time(nullptr);
  std::tm local{};
  if (os_localtime(&local, &now) != RET_SUCCESS) return RET_FAILURE;

  char buffer[50];
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%m/%d/%Y %H:%M:%S", &local);
  *text = os_copy_text({buffer, length}).release();
  return *text ? RET_SUCCESS : RET_FAILURE;
}

ReturnStatus_t os_get_time_ms(std::uint64_t* milliseconds) {
  LARGE_INTEGER counter, frequency;
  if (!QueryPerformanceCounter(&counter) || !QueryPerformanceFrequency(&frequency))
    return os_last_error();
  const double seconds =
      static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
  *milliseconds = static_cast<std::uint64_t>(seconds * 1000);
  return RET_SUCCESS;
}

OsMutex* os_open_mutex(const char* name) {
  return static_cast<OsMutex*>(CreateMutexA(nullptr, FALSE, name));
}
void os_lock_mutex(OsMutex* mutex) { WaitForSingleObject(mutex, INFINITE); }
void os_unlock_mutex(OsMutex* mutex) { ReleaseMutex(mutex); }
void os_close_mutex(OsMutex* mutex) { CloseHandle(mutex); }
