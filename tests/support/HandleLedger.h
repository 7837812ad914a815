#pragma once

#include <set>

#include "ImportRedirect.h"

// The handles and views that a module has opened for the driver and not yet closed.
class HandleLedger {
 public:
  explicit HandleLedger(HMODULE module) {
    const auto opens = [this](auto real, auto... args) {
      const auto handle = real(args...);
      const DWORD error = GetLastError();
      if (handle && handle != INVALID_HANDLE_VALUE) open.insert(handle);
      SetLastError(error);
      return handle;
    };
    const auto closes = [this](auto real, auto handle) {
      open.erase(handle);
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
          if (result == ERROR_SUCCESS) open.insert(*key);
          return result;
        }));
    redirects.Add(REDIRECT_IMPORT(module, CloseHandle, closes));
    redirects.Add(REDIRECT_IMPORT(module, UnmapViewOfFile, closes));
    redirects.Add(REDIRECT_IMPORT(module, CloseServiceHandle, closes));
    redirects.Add(REDIRECT_IMPORT(module, RegCloseKey, closes));
  }

  std::size_t Count() const { return open.size(); }

 private:
  std::set<const void*> open;
  standin::ImportRedirects redirects;
};
