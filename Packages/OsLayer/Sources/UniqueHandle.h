#pragma once

#include <windows.h>

#include <utility>

// Owns one Windows handle. Null and INVALID_HANDLE_VALUE both mean none.
template <class Handle, auto Close>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle owned) : handle(owned == INVALID_HANDLE_VALUE ? nullptr : owned) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle(other.release()) {}
  ~UniqueHandle() { reset(); }

  // Keeps the last error, which belongs to the call that made the new handle.
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    const DWORD error = GetLastError();
    reset();
    handle = other.release();
    SetLastError(error);
    return *this;
  }

  explicit operator bool() const { return handle != nullptr; }
  Handle get() const { return handle; }
  Handle release() { return std::exchange(handle, nullptr); }

  void reset() {
    if (handle) Close(release());
  }

  // For a call that returns the handle through a pointer.
  Handle* put() {
    reset();
    return &handle;
  }

 private:
  Handle handle = nullptr;
};

using KernelHandle = UniqueHandle<HANDLE, CloseHandle>;
using RegistryKey = UniqueHandle<HKEY, RegCloseKey>;
