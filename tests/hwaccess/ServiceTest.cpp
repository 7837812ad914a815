#include <gmock/gmock.h>

#include <numeric>

#include "FailingCall.h"
#include "ServiceProbe.h"
#include "TraceRecorder.h"
#include "ZELCommon.h"

namespace {

using namespace testing;
using standin::kThisProgram;

class Service : public Test {
 protected:
  Service() { hwapiTraceHandle = TraceRecorder::Handle(); }
  ~Service() override { serviceManager.reset(); }

  const ServiceProbe service;
};

TEST_F(Service, IsRegisteredAsAKernelDriverOfItsGroupThatStartsOnDemand) {
  ASSERT_EQ(RegisterDriver(), 1);
  const ServiceHandle registered(
      OpenServiceW(serviceManager.get(), L"ZEL-Driver", SERVICE_QUERY_CONFIG));
  QUERY_SERVICE_CONFIGW config[32];  // the texts lie behind the record
  DWORD size = 0;
  ASSERT_TRUE(QueryServiceConfigW(registered.get(), config, sizeof config, &size));
  EXPECT_EQ(config->dwServiceType, SERVICE_KERNEL_DRIVER);
  EXPECT_EQ(config->dwStartType, SERVICE_DEMAND_START);
  EXPECT_EQ(config->dwErrorControl, SERVICE_ERROR_NORMAL);
  EXPECT_STREQ(config->lpLoadOrderGroup, L"Extended Base");
}

TEST_F(Service, TheDriverPathComesFromTheRegistryWhereItCanBeRead) {
  const std::wstring longest = L"C:\\" + std::wstring(124, L'x');
  const std::pair<std::wstring, std::wstring> cases[] = {
      {longest, longest}, {longest + L'x', ServiceProbe::kDefaultPath}};
  for (const auto& [registered, used] : cases) {
    service.Remove();
    service.Register(registered.c_str());
    EXPECT_EQ(RegisterDriver(), 1);
    EXPECT_EQ(driverPath, used);
    EXPECT_THAT(TraceRecorder::Take(),
                IsSupersetOf<std::string>({"RegisterDriver: DriverPath : " + os_to_utf8(used),
                                           "RegisterDriver: Service already registered"}));
  }

  const auto fault = FAIL_CALL(RegCloseKey, ERROR_INVALID_HANDLE, 0);
  service.Remove();
  service.Register(longest.c_str());
  EXPECT_EQ(RegisterDriver(), 1);
  EXPECT_STREQ(driverPath, ServiceProbe::kDefaultPath);
}

TEST_F(Service, TheDriverFileIsLockedFromOurStartToOurStop) {
  const auto canDelete = [] {
    return bool(KernelHandle(CreateFileW(ServiceProbe::kDefaultPath, DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, 0, nullptr)));
  };
  ASSERT_TRUE(RegisterDriver() && StartDriver());
  EXPECT_FALSE(canDelete());
  EXPECT_EQ(StopDriver(), 1);
  EXPECT_TRUE(canDelete());

  service.Start();
  EXPECT_EQ(StartDriver(), 1);
  EXPECT_FALSE(lockedDriverFile);
}

TEST_F(Service, AMissingDriverFileLeadsToOneNewRegistration) {
  // Wine has an error code of its own for a missing file, so Windows' is put in its place.
  int starts = 0;
  const auto windowsError =
      REDIRECT_IMPORT(kThisProgram, StartServiceW, [&](auto real, auto... args) {
        ++starts;
        const BOOL started = real(args...);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return started;
      });
  service.Register(L"C:\\gone.sys");
  ASSERT_EQ(RegisterDriver(), 1);
  EXPECT_EQ(StartDriver(), 1);
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(service.State(), SERVICE_RUNNING);
  EXPECT_THAT(TraceRecorder::Take(), Contains("StartDriver: StartService  successfull \n"));

  ASSERT_EQ(StopDriver(), 1);
  const auto stillMissing = FAIL_CALL(StartServiceW, FALSE, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(StartDriver(), 0);
  EXPECT_THAT(TraceRecorder::Take(),
              Contains("StartDriver: StartService not successfull \n").Times(1));
}

TEST_F(Service, StoppingWaitsForAPendingStopButNotForEver) {
  constexpr DWORD kPending = SERVICE_STOP_PENDING, kRunning = SERVICE_RUNNING,
                  kStopped = SERVICE_STOPPED;
  const struct {
    std::vector<DWORD> states;  // the last one lasts
    DWORD waitHint;
    int result;
    std::vector<DWORD> sleeps;
    int controls;
  } cases[] = {
      {{kStopped}, 0, 1, {}, 0},
      {{kRunning}, 0, 0, {}, 1},
      {{kPending, kPending, kStopped}, 25'000, 1, {2500, 2500}, 0},
      {{kPending, kRunning, kStopped}, 0, 1, {1000}, 1},
      {{kPending}, 200'000, 0, {10'000, 10'000, 10'000, 10'000}, 0},
  };
  service.Register();
  for (const auto& c : cases) {
    std::vector<DWORD> sleeps;
    std::size_t queries = 0;
    int controls = 0;
    const auto sleep =
        REDIRECT_IMPORT(kThisProgram, Sleep, [&](auto, DWORD ms) { sleeps.push_back(ms); });
    const auto ticksAboutToWrap = REDIRECT_IMPORT(kThisProgram, GetTickCount, [&](auto) {
      return std::accumulate(sleeps.begin(), sleeps.end(), MAXDWORD - 5);
    });
    const auto control =
        REDIRECT_IMPORT(kThisProgram, ControlService, [&](auto...) { return ++controls; });
    const auto query = REDIRECT_IMPORT(
        kThisProgram, QueryServiceStatusEx,
        [&](auto, SC_HANDLE, SC_STATUS_TYPE, BYTE* buffer, DWORD, DWORD*) {
          auto* status = reinterpret_cast<SERVICE_STATUS_PROCESS*>(buffer);
          status->dwCurrentState = c.states[std::min(queries++, c.states.size() - 1)];
          status->dwWaitHint = c.waitHint;
          return TRUE;
        });
    EXPECT_EQ(StopDriver(), c.result);
    EXPECT_EQ(sleeps, c.sleeps);
    EXPECT_EQ(controls, c.controls);
  }
}

}  // namespace
