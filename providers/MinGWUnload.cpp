// MinGW-w64's static runtime takes a thread-local slot and a pool for exceptions at each load, and
// never gives them back. A process has 1088 slots, and the runtime aborts it when none is left.
// CMakeLists.txt has the linker options that put this file between the loader and the runtime.
#include <windows.h>

namespace __gnu_cxx {
void __freeres() noexcept;  // frees the pool
}

extern "C" {
BOOL WINAPI DllMainCRTStartup(HINSTANCE module, DWORD reason, void* reserved);
extern decltype(&TlsAlloc) __real___imp_TlsAlloc;
}

namespace {

// The thread library's one slot, in which it keeps all thread-local data. Nothing else takes any.
DWORD runtimeSlot = TLS_OUT_OF_INDEXES;

DWORD WINAPI AllocateRuntimeSlot() { return runtimeSlot = __real___imp_TlsAlloc(); }

}  // namespace

extern "C" {

decltype(&TlsAlloc) __wrap___imp_TlsAlloc = AllocateRuntimeSlot;

// The runtime uses the slot until its own entry point returns, so DllMain would be too early.
BOOL WINAPI ModuleEntryPoint(HINSTANCE module, DWORD reason, void* reserved) {
  const BOOL result = DllMainCRTStartup(module, reason, reserved);
  // At the end of the process a thread may have been ended inside the heap, and nothing is gained.
  const bool processEnds = reserved != nullptr;
  if (reason == DLL_PROCESS_DETACH && !processEnds) {
    __gnu_cxx::__freeres();
    if (runtimeSlot != TLS_OUT_OF_INDEXES) TlsFree(runtimeSlot);
  }
  return result;
}

}  // extern "C"
