#include <gmock/gmock.h>

#include <functional>
#include <future>

#include "FailingCall.h"
#include "HandleLedger.h"
#include "Programs.h"
#include "ServiceProbe.h"
#include "TraceRecorder.h"
#include "ZELCommon.h"

namespace {

using namespace testing;
using standin::kThisProgram;

class OtherProcess {
 public:
  OtherProcess() {
    EXPECT_EQ(
        os_create_process(BesideThisProgram("driver_user.exe").c_str(), nullptr, nullptr, &process),
        RET_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(joined.get(), 30'000), WAIT_OBJECT_0);
  }

  void Leave() {
    SetEvent(leave.get());
    EXPECT_EQ(os_wait_process(&process), RET_SUCCESS);
  }

 private:
  const KernelHandle joined{CreateEventW(nullptr, FALSE, FALSE, L"DriverUserJoined")};
  const KernelHandle leave{CreateEventW(nullptr, FALSE, FALSE, L"DriverUserLeave")};
  PROCESS_INFORMATION process{};
};

class LifeCycle : public Test {
 protected:
  const ServiceProbe service;
  const KernelHandle mapping{CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4,
                                                L"Global\\ZELDAPISharedMemory")};
  volatile LONG& users = *static_cast<LONG*>(MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 4));
};

TEST_F(LifeCycle, TheServiceComesWithTheFirstUseAndGoesWithTheLast) {
  const HandleLedger handles(kThisProgram);
  for (int cycle = 0; cycle < 3; ++cycle) {
    ASSERT_EQ(HWAPIInitialize(), RET_SUCCESS);
    ASSERT_EQ(HWAPIInitialize(), RET_SUCCESS);
    EXPECT_EQ(HWAPITerminate(), RET_SUCCESS);
    EXPECT_EQ(service.State(), SERVICE_RUNNING);
    EXPECT_EQ(+users, 1);

    EXPECT_EQ(HWAPITerminate(), RET_SUCCESS);
    EXPECT_TRUE(service.IsGone());
    EXPECT_EQ(HWAPITerminate(), RET_FAILURE);
    EXPECT_EQ(+users, 0);
    EXPECT_EQ(handles.Count(), 0u);
  }
}

TEST_F(LifeCycle, AProcessThatOnceFoundTheServiceRunningNeverRemovesIt) {
  service.Register();
  service.Start();
  for (int cycle = 0; cycle < 2; ++cycle) {
    ASSERT_EQ(HWAPIInitialize(), RET_SUCCESS);
    EXPECT_EQ(HWAPITerminate(), RET_SUCCESS);
    EXPECT_EQ(service.State(), SERVICE_RUNNING);
    service.Remove();
  }
}

TEST_F(LifeCycle, OfTwoProcessesOnlyTheOneThatStartedTheServiceRemovesItAndOnlyAsTheLast) {
  for (const bool starterLeavesLast : {true, false}) {
    ASSERT_EQ(HWAPIInitialize(), RET_SUCCESS);
    OtherProcess other;
    EXPECT_EQ(+users, 2);

    starterLeavesLast ? other.Leave() : void(HWAPITerminate());
    EXPECT_EQ(+users, 1);
    EXPECT_EQ(service.State(), SERVICE_RUNNING);

    starterLeavesLast ? void(HWAPITerminate()) : other.Leave();
    EXPECT_EQ(+users, 0);
    EXPECT_TRUE(starterLeavesLast ? service.IsGone() : service.State() == SERVICE_RUNNING);
  }
}

TEST_F(LifeCycle, NothingIsRegisteredWhileTheCountSaysThatAnotherProcessHoldsTheDriver) {
  users = 1;
  EXPECT_EQ(HWAPIInitialize(), RET_FAILURE);
  EXPECT_EQ(service.State(), ServiceProbe::kAbsent);
  EXPECT_EQ(+users, 1);
}

TEST_F(LifeCycle, NoUpdateOfTheCountIsLostToAUserThatTheMutexDoesNotReach) {
  ASSERT_EQ(HWAPIInitialize(), RET_SUCCESS);
  constexpr int kRounds = 2'000'000;
  auto stranger = std::async(std::launch::async, [&] {
    for (int i = 0; i < kRounds; ++i) InterlockedIncrement(&users);
  });
  // With the device open this does nothing but count.
  for (int i = 0; i < kRounds; ++i) OSHWAPIInitialize();
  stranger.get();
  EXPECT_EQ(InterlockedExchange(&users, 1), 1 + 2 * kRounds);
  HWAPITerminate();
}

// These two come too seldom to lose a race, so each write is trapped and its instruction looked at.
TEST_F(LifeCycle, TheFirstOpenAndTheLastCloseChangeTheCountInterlocked) {
  constexpr BYTE kLockPrefix = 0xF0;
  static std::vector<BYTE> firstBytes;
  static const auto protect = [](void* view, DWORD access) {
    EXPECT_TRUE(VirtualProtect(view, sizeof(SharedMemory_t), access, &access));
    return view;
  };
  const UniqueHandle<void*, RemoveVectoredExceptionHandler> trap(
      AddVectoredExceptionHandler(TRUE, [](EXCEPTION_POINTERS* exception) -> LONG {
        const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
        if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || !SharedMemory ||
            record.ExceptionInformation[1] != reinterpret_cast<ULONG_PTR>(SharedMemory.get())) {
          return EXCEPTION_CONTINUE_SEARCH;
        }
        firstBytes.push_back(*static_cast<BYTE*>(record.ExceptionAddress));
        protect(SharedMemory.get(), PAGE_READWRITE);
        return EXCEPTION_CONTINUE_EXECUTION;
      }));
  const auto readOnly = REDIRECT_IMPORT(kThisProgram, MapViewOfFile, [](auto real, auto... args) {
    return protect(real(args...), PAGE_READONLY);
  });

  ASSERT_EQ(HWAPIInitialize(), RET_SUCCESS);
  protect(SharedMemory.get(), PAGE_READONLY);
  EXPECT_EQ(HWAPITerminate(), RET_SUCCESS);
  EXPECT_THAT(firstBytes, ElementsAre(kLockPrefix, kLockPrefix));
}

TEST_F(LifeCycle, BothOperationsWaitForTheMutexThatOtherProcessesUse) {
  // With the service running, an operation that did not wait would be over at once.
  service.Register();
  service.Start();
  const KernelHandle mutex(CreateMutexW(nullptr, FALSE, L"ZELLIB"));
  for (const auto operation : {HWAPIInitialize, HWAPITerminate}) {
    ASSERT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
    auto status = std::async(std::launch::async, operation);
    EXPECT_EQ(status.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    ReleaseMutex(mutex.get());
    EXPECT_EQ(status.get(), RET_SUCCESS);
  }
}

TEST(SharedCount, IsOpenToEveryAccount) {
  const ServiceProbe service;
  ASSERT_EQ(HWAPIInitialize(), RET_SUCCESS);
  const KernelHandle mapping(OpenFileMappingW(READ_CONTROL, FALSE, L"Global\\ZELDAPISharedMemory"));
  alignas(SECURITY_DESCRIPTOR) BYTE descriptor[1024] = {};
  DWORD size = 0;
  BOOL present = FALSE, defaulted = FALSE;
  ACL* restrictions = nullptr;
  EXPECT_TRUE(GetKernelObjectSecurity(mapping.get(), DACL_SECURITY_INFORMATION, descriptor,
                                      sizeof descriptor, &size) &&
              GetSecurityDescriptorDacl(descriptor, &present, &restrictions, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_EQ(restrictions, nullptr);
  HWAPITerminate();
}

#define FAULT(nth, function, result) \
#function " " #nth, [] { return FAIL_NTH_CALL(nth, function, result, ERROR_ACCESS_DENIED); }

TEST_F(LifeCycle, EachFailingCallGivesItsStatusLosesNothingAndAllowsAFreshStart) {
  const struct {
    const char* name;
    std::function<standin::ImportRedirect()> inject;
    int status;
    DWORD serviceAfterwards;
  } cases[] = {
      {FAULT(1, CreateMutexW, nullptr), 1, 0},
      {FAULT(1, CreateMutexA, nullptr), 1, 0},
      {FAULT(1, InitializeSecurityDescriptor, FALSE), 1, 0},
      {FAULT(1, SetSecurityDescriptorDacl, FALSE), 1, 0},
      {FAULT(1, CreateFileMappingW, nullptr), 5, SERVICE_STOPPED},
      {FAULT(1, MapViewOfFile, nullptr), 5, SERVICE_STOPPED},
      {FAULT(1, OpenSCManagerW, nullptr), 1, 0},
      {FAULT(1, OpenServiceW, nullptr), 1, 0},
      {FAULT(1, QueryServiceStatusEx, FALSE), 1, 0},
      {FAULT(2, OpenSCManagerW, nullptr), 5, SERVICE_STOPPED},
      {FAULT(1, RegOpenKeyExW, ERROR_ACCESS_DENIED), 1, 0},
      {FAULT(1, RegQueryValueExW, ERROR_ACCESS_DENIED), 1, 0},
      {FAULT(1, CreateServiceW, nullptr), 5, SERVICE_STOPPED},
      {FAULT(2, OpenServiceW, nullptr), 5, SERVICE_STOPPED},
      {FAULT(1, StartServiceW, FALSE), 5, SERVICE_STOPPED},
      {FAULT(1, CreateFileW, INVALID_HANDLE_VALUE), 5, SERVICE_RUNNING},
      {FAULT(2, CreateFileW, INVALID_HANDLE_VALUE), 5, SERVICE_RUNNING},
      {FAULT(1, GetActiveProcessorCount, 0), 2, 0},
      {FAULT(1, DeviceIoControl, FALSE), 0, 0},
  };
  const HandleLedger handles(kThisProgram);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.Register();
    {
      const auto fault = c.inject();
      EXPECT_EQ(HWAPIInitialize(), c.status);
      EXPECT_EQ(std::exchange(injectedFailures, 0), 1);
    }
    if (c.status == RET_SUCCESS) HWAPITerminate();
    EXPECT_EQ(+users, 0);
    EXPECT_TRUE(c.serviceAfterwards ? service.State() == c.serviceAfterwards : service.IsGone());
    // A driver that this process started keeps its file locked while it runs.
    EXPECT_EQ(handles.Count(),
              lockedDriverFile && c.serviceAfterwards == SERVICE_RUNNING ? 1u : 0u);

    EXPECT_EQ(HWAPIInitialize(), RET_SUCCESS);
    EXPECT_EQ(+users, 1);
    EXPECT_EQ(HWAPITerminate(), RET_SUCCESS);

    service.Remove();
    lockedDriverFile.reset();
    driverAutoLoaded = 0;
  }
}

TEST_F(LifeCycle, AFailedTerminationStillGivesEverythingBack) {
  const std::pair<const char*, std::function<standin::ImportRedirect()>> cases[] = {
      {FAULT(1, OpenServiceW, nullptr)},
      {FAULT(1, ControlService, FALSE)},
      {FAULT(2, QueryServiceStatusEx, FALSE)},
      {FAULT(1, DeleteService, FALSE)}};
  const HandleLedger handles(kThisProgram);
  for (const auto& [name, inject] : cases) {
    // Each start replaces the lock on the driver file that the round before had to keep.
    ASSERT_EQ(HWAPIInitialize(), RET_SUCCESS) << name;
    {
      const auto fault = inject();
      EXPECT_EQ(HWAPITerminate(), RET_FAILURE) << name;
    }
    EXPECT_EQ(+users, 0) << name;
    EXPECT_EQ(handles.Count(), lockedDriverFile ? 1u : 0u) << name;
    service.Remove();
  }
}

TEST_F(LifeCycle, ARefusedProcessorIsReportedAndLeavesTheServiceRunning) {
  hwapiTraceHandle = TraceRecorder::Handle();
  const auto refusal =
      FAIL_NTH_CALL(2, CreateFileW, INVALID_HANDLE_VALUE, ERROR_ACCESS_DISABLED_BY_POLICY);
  EXPECT_EQ(OSHWAPIInitialize(), RET_FAILURE);
  const auto messages = TraceRecorder::Take();
  EXPECT_THAT(messages, Contains("Driver does not support non-olvex platforms").Times(2));
  EXPECT_EQ(messages.back(), "OSHWAPIInitialize: Error opening HWAPI");
  EXPECT_EQ(service.State(), SERVICE_RUNNING);
  EXPECT_EQ(OSHWAPITerminate(), RET_INVALID_PARAM);
}

}  // namespace
