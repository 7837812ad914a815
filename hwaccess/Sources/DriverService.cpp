// Registering, starting, stopping and removing the driver's service.
#include <algorithm>
#include <cwchar>
#include <optional>

#include "ZELCommon.h"

namespace {

constexpr wchar_t kServiceName[] = L"ZEL-Driver";
constexpr wchar_t kServiceKey[] = LR"(SYSTEM\ControlSet001\Services\ZEL-Driver)";
constexpr wchar_t kDefaultDriverPath[] = LR"(C:\Windows\System32\drivers\ZEL-Driver.sys)";

constexpr DWORD kStopTimeoutMs = 30'000;
constexpr DWORD kShortestStopWaitMs = 1000;
constexpr DWORD kLongestStopWaitMs = 10'000;

ServiceHandle ConnectToManager() {
  return ServiceHandle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
}

ServiceHandle OpenDriverService(const ServiceHandle& manager) {
  return ServiceHandle(OpenServiceW(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
}

std::optional<SERVICE_STATUS_PROCESS> QueryStatus(const ServiceHandle& service) {
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                            sizeof status, &needed)) {
    return std::nullopt;
  }
  return status;
}

bool getHWAPIinstallPath() {
  HWAPI_TRACE(TRACE_ENTRY, "getZELDinstallPath");
  RegistryKey key;
  if (const LSTATUS result =
          RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_READ, key.put())) {
    HWAPI_TRACE(TRACE_ERROR, "getZELDInstallPath: RegOpenKeyEx failed systemError = %u\n",
                GetLastError());
    HWAPI_TRACE(TRACE_ERROR, "getZELDIInstallPath: RegOpenKeyEx failed ret = %u\n", result);
    return false;
  }

  DWORD size = 256;  // bytes, so half of driverPath: there is always room for a terminator
  if (const LSTATUS result = RegQueryValueExW(key.get(), L"ImagePath", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(driverPath), &size)) {
    HWAPI_TRACE(TRACE_ERROR, "getZELDInstallPath: RegQueryValueEx failed systemError = %u\n",
                GetLastError());
    HWAPI_TRACE(TRACE_ERROR, "getZELDIInstallPath: RegQueryValueEx failed ret = %u\n", result);
    return false;
  }
  driverPath[size / sizeof(wchar_t)] = L'\0';

  if (const LSTATUS result = RegCloseKey(key.release())) {
    HWAPI_TRACE(TRACE_ERROR, "getZELDInstallPath: RegCloseKey failed systemError = %u\n",
                GetLastError());
    HWAPI_TRACE(TRACE_ERROR, "getZELDInstallPath: RegCloseKey failed ret = %u\n", result);
    return false;
  }
  HWAPI_TRACE(TRACE_EXIT, "getZELDinstallPath");
  return true;
}

bool unlockInstallFile() {
  HWAPI_TRACE(TRACE_ENTRY, "unlockInstallFile");
  if (lockedDriverFile && !CloseHandle(lockedDriverFile.release())) {
    HWAPI_TRACE(TRACE_ERROR, "unlockInstallFile: Error closing ZELD.sys\n");
    return false;
  }
  HWAPI_TRACE(TRACE_EXIT, "unlockInstallFile");
  return true;
}

ServiceHandle OpenForStart() {
  ServiceHandle service = OpenDriverService(serviceManager);
  if (!service)
    HWAPI_TRACE_AS("StartDriver", TRACE_ERROR, "StartDriver: OpenService failed %u\n",
                   GetLastError());
  return service;
}

// For a service that points to a driver file which is gone.
bool RegisterAnewAndStart() {
  StopDriver();
  RemoveDriver();
  RegisterDriver();
  const ServiceHandle service = OpenForStart();
  if (!service) return false;
  const bool started = StartServiceW(service.get(), 0, nullptr);
  HWAPI_TRACE_AS("StartDriver", TRACE_INFO, "StartDriver: StartService %s successfull \n",
                 started ? "" : "not");
  return started && lockInstallFile() == RET_SUCCESS;
}

std::optional<SERVICE_STATUS_PROCESS> QueryForStop(const ServiceHandle& service) {
  const auto status = QueryStatus(service);
  if (!status)
    HWAPI_TRACE_AS("StopDriver", TRACE_ERROR, "StopDriver: QueryServiceStatusEx failed %u\n",
                   GetLastError());
  return status;
}

bool SendStop(const ServiceHandle& service) {
  SERVICE_STATUS ignored;
  if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &ignored)) {
    HWAPI_TRACE_AS("StopDriver", TRACE_ERROR,
                   "StopDriver: ControlService SERVICE_CONTROL_STOP failed %u\n", GetLastError());
    return false;
  }
  const auto status = QueryForStop(service);
  if (!status) return false;
  if (status->dwCurrentState != SERVICE_STOPPED) {
    HWAPI_TRACE_AS("StopDriver", TRACE_INFO, "StopDriver: Service has not stopped \n");
    serviceManager.reset();
    return false;
  }
  if (!unlockInstallFile()) {
    HWAPI_TRACE_AS("StopDriver", TRACE_INFO, "StopDriver: Could not unlock file : Krnacc.sys \n");
    return false;
  }
  return true;
}

}  // namespace

bool checkDriverAutoLoaded() {
  HWAPI_TRACE(TRACE_ENTRY, "checkDriverAutoLoaded ");
  const ServiceHandle manager = ConnectToManager();
  if (!manager) {
    HWAPI_TRACE(TRACE_ERROR, "checkDriverAutoLoaded: OpenSCManager failed %u\n", GetLastError());
    return false;
  }
  const ServiceHandle service = OpenDriverService(manager);
  if (!service) {
    HWAPI_TRACE(TRACE_INFO, "checkDriverAutoLoaded: OpenService failed %u\n", GetLastError());
    return false;
  }
  const auto status = QueryStatus(service);
  if (!status) {
    HWAPI_TRACE(TRACE_ERROR, "\n checkDriverAutoLoaded: QueryServiceStatusEx failed %d \n",
                GetLastError());
    return false;
  }
  if (status->dwCurrentState != SERVICE_RUNNING) {
    HWAPI_TRACE(TRACE_EXIT, "checkDriverAutoLoaded ");
    return false;
  }
  HWAPI_TRACE(TRACE_INFO, "Driver is auto loaded");
  return true;
}

int RegisterDriver() {
  HWAPI_TRACE(TRACE_ENTRY, "RegisterDriver");
  serviceManager = ConnectToManager();
  if (!serviceManager) {
    HWAPI_TRACE(TRACE_ERROR, "RegisterDriver: OpenSCManager failed %u\n", GetLastError());
    return 0;
  }
  if (!getHWAPIinstallPath()) {
    HWAPI_TRACE(TRACE_ERROR, "getinstallPath failed\n");
    std::wcscpy(driverPath, kDefaultDriverPath);
  }
  HWAPI_TRACE(TRACE_INFO, "RegisterDriver: DriverPath : %s", os_to_utf8(driverPath).c_str());

  const ServiceHandle service(CreateServiceW(serviceManager.get(), kServiceName, kServiceName,
                                             SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                             SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, driverPath,
                                             L"Extended Base", nullptr, nullptr, nullptr, nullptr));
  if (service) {
    HWAPI_TRACE(TRACE_EXIT, "RegisterDriver");
    return 1;
  }
  if (const DWORD error = GetLastError(); error != ERROR_SERVICE_EXISTS) {
    HWAPI_TRACE(TRACE_ERROR, "RegisterDriver: Error CreateService %u\n", error);
    return 0;
  }
  HWAPI_TRACE(TRACE_INFO, "RegisterDriver: Service already registered");
  return 1;
}

int StartDriver() {
  HWAPI_TRACE(TRACE_ENTRY, "StartDriver");
  ServiceHandle service = OpenForStart();
  if (!service) return 0;

  int running = 1;
  if (StartServiceW(service.get(), 0, nullptr)) {
    if (lockInstallFile() != RET_SUCCESS) return 0;
  } else if (const DWORD error = GetLastError();
             error == ERROR_SERVICE_ALREADY_RUNNING || error == ERROR_ALREADY_EXISTS) {
    HWAPI_TRACE(TRACE_INFO, "StartDriver: Service already exsits/running.\n");
  } else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    HWAPI_TRACE(TRACE_INFO, "StartDriver: StartService failed  trying stop + remove + register%u\n",
                error);
    service.reset();  // an open handle would keep the old service from going
    return RegisterAnewAndStart();
  } else {
    HWAPI_TRACE(TRACE_ERROR, "StartDriver: StartService failed %u\n", error);
    running = 0;
  }
  HWAPI_TRACE(TRACE_EXIT, "StartDriver");
  return running;
}

int StopDriver() {
  HWAPI_TRACE(TRACE_ENTRY, "StopDriver");
  const DWORD start = GetTickCount();
  serviceManager = ConnectToManager();
  const ServiceHandle service = OpenDriverService(serviceManager);
  if (!service) {
    HWAPI_TRACE(TRACE_ERROR, "StopDriver: OpenService failed %u\n", GetLastError());
    return 0;
  }

  auto status = QueryForStop(service);
  if (!status) return 0;
  if (status->dwCurrentState == SERVICE_STOPPED) {
    HWAPI_TRACE(TRACE_INFO, "StopDriver: Service is already stopped.\n");
    return 1;
  }
  while (status->dwCurrentState == SERVICE_STOP_PENDING) {
    HWAPI_TRACE(TRACE_INFO, "StopDriver: Service stop pending...\n");
    Sleep(std::clamp(status->dwWaitHint / 10, kShortestStopWaitMs, kLongestStopWaitMs));
    status = QueryForStop(service);
    if (!status) return 0;
    if (status->dwCurrentState == SERVICE_STOPPED) {
      HWAPI_TRACE(TRACE_INFO, "StopDriver: Service stopped.\n");
      return 1;
    }
    if (GetTickCount() - start > kStopTimeoutMs) {
      HWAPI_TRACE(TRACE_ERROR, "StopDriver: Service stop timed out.\n");
      return 0;
    }
  }

  if (!SendStop(service)) return 0;
  HWAPI_TRACE(TRACE_EXIT, "StopDriver");
  return 1;
}

int RemoveDriver() {
  HWAPI_TRACE(TRACE_ENTRY, "RemoveDriver");
  if (!serviceManager) serviceManager = ConnectToManager();
  if (!serviceManager) {
    HWAPI_TRACE(TRACE_ERROR, "RemoveDriver: OpenSCManager failed %u\n", GetLastError());
    return 0;
  }
  ServiceHandle service = OpenDriverService(serviceManager);
  if (!service) {
    HWAPI_TRACE(TRACE_ERROR, "RemoveDriver: OpenService failed %u\n", GetLastError());
    return 0;
  }
  const BOOL deleted = DeleteService(service.get());
  service.reset();
  serviceManager.reset();
  HWAPI_TRACE(TRACE_EXIT, "RemoveDriver");
  return deleted;
}

ReturnStatus_t lockInstallFile() {
  HWAPI_TRACE(TRACE_ENTRY, "lockInstallFile");
  lockedDriverFile = KernelHandle(CreateFileW(driverPath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!lockedDriverFile) {
    HWAPI_TRACE(TRACE_ERROR, "lockInstallFile: Error opening ZELD.sys\n");
    return RET_FAILURE;
  }
  HWAPI_TRACE(TRACE_EXIT, "lockInstallFile");
  return RET_SUCCESS;
}
