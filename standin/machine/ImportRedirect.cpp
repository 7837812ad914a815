#include "ImportRedirect.h"

#include <cstring>

namespace standin {
namespace {

template <class T>
T* At(HMODULE module, ULONGLONG offset) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(module) + offset);
}

void** FindImportSlot(HMODULE module, const char* name) {
  const auto* headers = At<IMAGE_NT_HEADERS>(module, At<IMAGE_DOS_HEADER>(module, 0)->e_lfanew);
  const auto& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* dll = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); dll->Name; ++dll) {
    void** slot = At<void*>(module, dll->FirstThunk);
    for (auto* entry = At<ULONGLONG>(module, dll->OriginalFirstThunk); *entry; ++entry, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(*entry)) continue;
      const char* imported = At<char>(module, *entry + offsetof(IMAGE_IMPORT_BY_NAME, Name));
      if (std::strcmp(imported, name) == 0) return slot;
    }
  }
  throw std::runtime_error(std::string("the module does not import ") + name);
}

void Store(void** slot, void* function) {
  DWORD protection = 0;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
  *slot = function;
  VirtualProtect(slot, sizeof *slot, protection, &protection);
}

}  // namespace

ImportRedirect::ImportRedirect(HMODULE module, const char* name, void* replacement, void** previous,
                               std::shared_ptr<void> handlerOwner)
    : slot(FindImportSlot(module ? module : GetModuleHandleW(nullptr), name)),
      original(*slot),
      handler(std::move(handlerOwner)) {
  *previous = original;
  Store(slot, replacement);
}

ImportRedirect::ImportRedirect(ImportRedirect&& other) noexcept
    : slot(std::exchange(other.slot, nullptr)),
      original(other.original),
      handler(std::move(other.handler)) {}

ImportRedirect::~ImportRedirect() {
  if (slot) Store(slot, original);
}

}  // namespace standin
