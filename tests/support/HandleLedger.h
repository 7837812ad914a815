#pragma once

#include <mutex>
#include <set>

#include "ImportRedirect.h"

// The handles and views that a module has opened for the driver and not yet closed.
class HandleLedger {
 public:
  explicit HandleLedger(HMODULE module) {
    const auto opens = [this](auto real, auto... args) {
      const auto handle = real(args...);
      const DWORD error = GetLastError();
      if (handle && handle != INVALID_HANDLE_VALUE) Note(handle, true);
      SetLastError(error);
      return handle;
    };
    const auto closes = [this](auto real, auto handle) {
      Note(handle, false);
      return real(handle);
    };
    redirects.Add(REDIRECT_IMPORT(module, CreateMutexA, opens));
    redirects.Add(REDIRECT_IMPORT(module, CreateMutexW, opens));
    redirects.Add(REDIRECT_IMPORT(module, CreateFileW, opens));
    redirects.Add(REDIRECT_IMPORT(module, CreateFileMappingW, opens));
    redirects.Add(REDIRECT_IMPORT(module, MapViewOfFile, opens));
    redirects.Add(REDIRECT_IMPORT(module, OpenSCManagerW, opens));
    redirects.Add(REDIRECT_IMPORT(module, OpenServiceW, opens));
    redirects.Add(REDIRECT_IMPORT(module, CreateServiceW, opens));
    redirects.Add(REDIRECT_IMPORT(
        module, RegOpenKeyExW,
        [this](auto real, HKEY root, const wchar_t* name, DWORD options, REGSAM access, HKEY* key) {
          const LSTATUS result = real(root, name, options, access, key);
          if (result == ERROR_SUCCESS) Note(*key, true);
          return result;
        }));
    redirects.Add(REDIRECT_IMPORT(module, CloseHandle, closes));
    redirects.Add(REDIRECT_IMPORT(module, UnmapViewOfFile, closes));
    redirects.Add(REDIRECT_IMPORT(module, CloseServiceHandle, closes));
    redirects.Add(REDIRECT_IMPORT(module, RegCloseKey, closes));
  }

  std::size_t Count() const {
    const std::lock_guard lock(mutex);
    return open.size();
  }

 private:
  void Note(const void* handle, bool isOpen) {
    const std::lock_guard lock(mutex);
    isOpen ? void(open.insert(handle)) : void(open.erase(handle));
  }

  mutable std::mutex mutex;
  std::set<const void*> open;
  standin::ImportRedirects redirects;
};
