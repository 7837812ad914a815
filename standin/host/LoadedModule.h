/*
 * Loads the provider DLL, makes one API object through its exported functions and hands out both.
 * The library member is declared before the API object, so it is there when the exports are looked
 * up, and the object is destroyed before its code is unloaded.
 */
#pragma once

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <type_traits>

#include "IProviderApi.h"

namespace standin {

// VantryProvider.dll from the running program's folder, with one API object.
class LoadedModule {
 public:
  LoadedModule()
      : library(Load(), FreeLibrary),
        api(Export<decltype(ProviderApiCreate)>("ProviderApiCreate")(),
            Export<decltype(ProviderApiDestroy)>("ProviderApiDestroy")) {}

  HMODULE Handle() const { return library.get(); }
  IProviderApi& Api() const { return *api; }

  template <class Function>
  Function* Export(const char* name) const {
    const FARPROC address = GetProcAddress(Handle(), name);
    if (!address)
      throw std::runtime_error(std::string("VantryProvider.dll does not export ") + name);
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
  }

  // The first call, without a buffer, asks for the size, which counts the terminator. The second
  // writes that terminator over the string's own.
  std::string Manifest() const {
    std::uint32_t size = 0;
    api->GetManifest(nullptr, &size);
    std::string text(size - 1, '\0');
    api->GetManifest(text.data(), &size);
    return text;
  }

 private:
  static HMODULE Load() {
    const HMODULE module =
        LoadLibraryExW(L"VantryProvider.dll", nullptr,
                       LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module) return module;
    // Read at once, because building the message could change the thread's last error.
    const DWORD error = GetLastError();
    throw std::runtime_error("cannot load VantryProvider.dll from this program's folder (error " +
                             std::to_string(error) + ")");
  }

  const std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> library;
  const std::unique_ptr<IProviderApi, decltype(&ProviderApiDestroy)> api;
};

}  // namespace standin
