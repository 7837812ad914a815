// What this process holds, the modules that it has loaded included.
#pragma once

#include <windows.h>

#include <malloc.h>

#include <cstdint>

// Wine does not count a process's handles, but it can be asked about each.
inline int KernelHandles() {
  int count = 0;
  DWORD flags;
  for (std::uintptr_t value = 4; value < 16384; value += 4)
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
  return count;
}

// The module and this program allocate from the one heap of their runtime.
inline double LiveHeapKiB() {
  double bytes = 0;
  for (_HEAPINFO entry{}; _heapwalk(&entry) == _HEAPOK;) {
    if (entry._useflag == _USEDENTRY) bytes += entry._size;
  }
  return bytes / 1024;
}
