// The Windows calls that containers and logger make, for the sanitizer builds.
#include "OsLayer.h"

#include <sys/file.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

std::FILE* os_fopen(const char* path, const char* mode) {
  std::FILE* file = std::fopen(path, mode);
  if (file && flock(fileno(file), LOCK_NB | (mode[0] == 'r' ? LOCK_SH : LOCK_EX)) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

ReturnStatus_t os_get_time_ms(std::uint64_t* milliseconds) {
  *milliseconds =
      std::chrono::steady_clock::now().time_since_epoch() / std::chrono::milliseconds(1);
  return RET_SUCCESS;
}

// Each opening is an allocation, so that one which is never closed shows as a leak.
struct OsMutex {
  std::recursive_mutex& shared;
};

OsMutex* os_open_mutex(const char* name) {
  static std::mutex tableMutex;
  static std::map<std::string, std::recursive_mutex> table;
  const std::lock_guard lock(tableMutex);
  return new OsMutex{table[name]};
}

void os_lock_mutex(OsMutex* mutex) { mutex->shared.lock(); }
void os_unlock_mutex(OsMutex* mutex) { mutex->shared.unlock(); }
void os_close_mutex(OsMutex* mutex) { delete mutex; }
