#include "Platform.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "YzoExceptions.h"

namespace Yzo {
namespace {

struct ModuleReleaser {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleReference = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleReleaser>;

ModuleReference ReferenceThisModule() {
  static const char addressInModule = 0;
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, &addressInModule, &module);
  return ModuleReference(module);
}

YzoException ModulePathError(DWORD error) {
  return YzoException("Error Reading Module Path [" + std::to_string(error) + "]", kGeneralError);
}

struct Translation {
  WORD language;
  WORD codePage;
};

struct AbandonedThread {
  std::thread thread;
  HMODULE module;
};

// The pool drops the module's reference only after this, the module's last code, has returned.
void CALLBACK JoinAbandonedThread(PTP_CALLBACK_INSTANCE instance, void* context) {
  const std::unique_ptr<AbandonedThread> abandoned(static_cast<AbandonedThread*>(context));
  abandoned->thread.join();
  FreeLibraryWhenCallbackReturns(instance, abandoned->module);
}

}  // namespace

std::string GetModulePath() {
  const ModuleReference module = ReferenceThisModule();
  if (!module) throw ModulePathError(ERROR_INVALID_HANDLE);

  // The length tells the outcome; a success leaves whatever last error an earlier call set.
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module.get(), path, MAX_PATH);
  if (length == 0) throw ModulePathError(ERROR_INVALID_HANDLE);
  if (length >= MAX_PATH) throw ModulePathError(ERROR_INSUFFICIENT_BUFFER);
  return path;
}

std::string QueryVersionString(const std::string& path, const std::string& key) {
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
  std::vector<char> block(size);
  if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return {};

  void* table = nullptr;
  UINT tableSize = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &table, &tableSize)) return {};

  for (const Translation& translation :
       std::span(static_cast<const Translation*>(table), tableSize / sizeof(Translation))) {
    char name[MAX_PATH] = {};
    std::snprintf(name, sizeof name, "\\StringFileInfo\\%04x%04x\\%s", translation.language,
                  translation.codePage, key.c_str());
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block.data(), name, &value, &length)) {
      return length == 0 ? "" : static_cast<const char*>(value);
    }
  }
  return {};
}

std::string AnsiToUtf8(const std::string& text) {
  // A byte gives at most one UTF-16 unit, and a unit at most three bytes.
  const int size = static_cast<int>(text.size());
  std::wstring wide(text.size(), L'\0');
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size);
  std::string utf8(3 * text.size(), '\0');
  utf8.resize(
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), 3 * size, nullptr, nullptr));
  return utf8;
}

void JoinInBackground(std::thread thread) noexcept {
  // Where nobody can be found to wait, the reference is kept for good: a module that stays loaded
  // is better than a thread in unloaded code.
  const HMODULE module = ReferenceThisModule().release();
  std::unique_ptr<AbandonedThread> abandoned(new (std::nothrow) AbandonedThread{{}, module});
  if (!abandoned) return thread.detach();

  abandoned->thread = std::move(thread);
  if (!TrySubmitThreadpoolCallback(JoinAbandonedThread, abandoned.get(), nullptr)) {
    return abandoned->thread.detach();
  }
  abandoned.release();
}

}  // namespace Yzo
