// The driver's service, as seen and handled from outside the library.
#pragma once

#include <gtest/gtest.h>

#include "Eventually.h"
#include "UniqueHandle.h"

class ServiceProbe {
 public:
  static constexpr DWORD kAbsent = 0;
  static constexpr wchar_t kDefaultPath[] = LR"(C:\Windows\System32\drivers\ZEL-Driver.sys)";

  // A test neither finds the service of another nor leaves its own behind.
  ServiceProbe() {
    LinkControlSet();
    Remove();
  }
  ~ServiceProbe() { Remove(); }

  DWORD State() const {
    SERVICE_STATUS status{};
    const Handle service = Open();
    return service && QueryServiceStatus(service.get(), &status) ? status.dwCurrentState : kAbsent;
  }

  // The service manager takes a moment to drop a deleted service.
  [[nodiscard]] bool IsGone() const {
    return Eventually([&] { return !Open(); });
  }

  void Register(const wchar_t* path = kDefaultPath) const {
    EXPECT_TRUE(
        Handle(CreateServiceW(manager.get(), kName, kName, SERVICE_ALL_ACCESS,
                              SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                              path, nullptr, nullptr, nullptr, nullptr, nullptr)));
  }

  void Start() const { EXPECT_TRUE(StartServiceW(Open().get(), 0, nullptr)); }

  void Remove() const {
    if (const Handle service = Open()) {
      SERVICE_STATUS status;
      ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
      DeleteService(service.get());
    }
    EXPECT_TRUE(IsGone());
  }

 private:
  using Handle = UniqueHandle<SC_HANDLE, CloseServiceHandle>;
  static constexpr wchar_t kName[] = L"ZEL-Driver";

  // On Windows "ControlSet001" is the current control set; Wine has only the latter name.
  static void LinkControlSet() {
    const std::wstring_view target = LR"(\Registry\Machine\System\CurrentControlSet)";
    RegistryKey link;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, LR"(SYSTEM\ControlSet001)", 0, nullptr,
                        REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS, nullptr,
                        link.put(), nullptr) == ERROR_SUCCESS) {
      RegSetValueExW(link.get(), L"SymbolicLinkValue", 0, REG_LINK,
                     reinterpret_cast<const BYTE*>(target.data()), target.size() * sizeof(wchar_t));
    }
  }

  Handle Open() const { return Handle(OpenServiceW(manager.get(), kName, SERVICE_ALL_ACCESS)); }

  const Handle manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
};
