// The registry, installed memory and directories.
#include <cstring>

#include "OsWindows.h"

namespace {

// A string array under construction, which frees what it holds unless it is handed out.
class NameList {
 public:
  ~NameList() {
    char** array = names.release();
    os_free_string_array(&array, count);
  }

  bool Append(const char* name) {
    OsPtr<char> copy = os_copy_text(name);
    if (!copy || !os_resize(names, count + 1)) return false;
    names.get()[count++] = copy.release();
    return true;
  }

  void HandOut(char*** array, std::int32_t* size) {
    *array = names.release();
    *size = std::exchange(count, 0);
  }

 private:
  OsPtr<char*> names;
  std::int32_t count = 0;
};

ReturnStatus_t ReadMachineString(const char* subKey, const char* valueName, char** text) {
  return text ? os_read_registry_string(HKEY_LOCAL_MACHINE, subKey, valueName, text)
              : RET_INVALID_PARAM;
}

}  // namespace

ReturnStatus_t os_read_registry_string(HKEY root, const char* subKey, const char* valueName,
                                       char** text) {
  if (!text) return RET_NULL_POINTER;
  DWORD capacity = 8192;
  OsPtr<char> buffer(static_cast<char*>(os_malloc_zeroed(capacity)));
  if (!buffer) return RET_NO_MEMORY;

  RegistryKey key;
  if (RegOpenKeyExA(root, subKey, 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
    return RET_FAILURE;

  DWORD size = 0;
  const auto read = [&] {
    size = capacity;
    return RegQueryValueExA(key.get(), valueName, nullptr, nullptr,
                            reinterpret_cast<BYTE*>(buffer.get()), &size);
  };
  LSTATUS result;
  while ((result = read()) == ERROR_MORE_DATA) {
    capacity += 4096;
    if (!os_resize(buffer, capacity)) return RET_NO_MEMORY;
  }
  if (result != ERROR_SUCCESS) return RET_FAILURE;

  // A stored value need not be terminated.
  *text = os_copy_text({buffer.get(), strnlen(buffer.get(), size)}).release();
  return *text ? RET_SUCCESS : RET_NO_MEMORY;
}

ReturnStatus_t os_get_product_name(char** text) {
  return ReadMachineString(R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion)", "ProductName", text);
}

ReturnStatus_t os_get_computer_name(char** text) {
  return ReadMachineString(R"(SYSTEM\CurrentControlSet\Control\ComputerName\ComputerName)",
                           "ComputerName", text);
}

ReturnStatus_t os_get_installed_memory(std::uint64_t* bytes) {
  ULONGLONG kilobytes = 0;
  if (!GetPhysicallyInstalledSystemMemory(&kilobytes)) return RET_FAILURE;
  *bytes = kilobytes * 1024;
  return RET_SUCCESS;
}

ReturnStatus_t os_get_current_dir(char** text) {
  constexpr DWORD kSize = 200;
  OsPtr<char> block(static_cast<char*>(os_malloc(kSize)));
  if (!block) return RET_FAILURE;
  const DWORD length = GetCurrentDirectoryA(kSize, block.get());
  if (length == 0) return RET_FAILURE;
  if (length >= kSize) return RET_NO_MEMORY;
  *text = block.release();
  return RET_SUCCESS;
}

ReturnStatus_t os_list_files(const char* directory, char*** names, std::int32_t* count) {
  char pattern[MAX_PATH];
  if (!directory || os_snprintf(pattern, sizeof pattern, "%s\\*", directory) < 0)
    return RET_FAILURE;

  WIN32_FIND_DATAA entry;
  const UniqueHandle<HANDLE, FindClose> search(FindFirstFileA(pattern, &entry));
  if (!search) return RET_FAILURE;

  NameList list;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!list.Append(entry.cFileName)) return RET_NO_MEMORY;
  } while (FindNextFileA(search.get(), &entry));
  if (GetLastError() != ERROR_NO_MORE_FILES) return RET_FAILURE;

  list.HandOut(names, count);
  return RET_SUCCESS;
}
