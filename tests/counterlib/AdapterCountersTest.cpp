/*
 * Checks the figures that the library reports per GPU or NPU, such as engine load and memory use,
 * against a simulated machine. Read asks for an adapter type and a counter, then hands the
 * returned array to Take, which copies and frees it, so the tests compare plain pairs of name and
 * value. The tests change the machine's adapters, counters, firmware table or WMI devices first
 * and then read, while the base fixture initialises the library beforehand and checks for open
 * resources afterwards. The NPU tests also follow the longer path by which its name is found.
 */
#include <objbase.h>

#include "CounterLibrary.h"

namespace {

using namespace testing;
using namespace standin;

const std::string kIntegrated = "Olvex(R) Graphics", kDiscrete = "Olvex(R) Korvel Discrete 40",
                  kNpu = "Olvex(R) NPU";

class AdapterCounters : public CounterLibrary {
 protected:
  Records Read(const char* type, const char* filter = "*3d*", const char* object = "GPU Engine",
               const char* counter = "Utilization Percentage") {
    // A count that the call forgot to write would send Take through 99 records and not go
    // unnoticed as zero.
    std::uint64_t count = 99;
    PerfCounterItem* items =
        library->GetAdapterPerfCounterData(object, counter, filter, type, &count);
    // An empty result is still an array that must be freed, with a count of 0; it is not a null
    // pointer.
    EXPECT_NE(items, nullptr);
    return Take(items, count);
  }

  // Memory instances carry no engine name, so the default filter for 3D engines would match none
  // of them.
  Records ReadShared() { return Read("GPU", "*", "GPU Adapter Memory", "Shared Usage"); }

  const Records kGpuLoads = {{kIntegrated, 18}, {kDiscrete, 64}};
  const Records kNpuLoad = {{kNpu, 35}};
};

TEST_F(AdapterCounters, SumEachOlvexGpusOwnInstancesOver100Milliseconds) {
  EXPECT_EQ(Read("GPU"), kGpuLoads);
  // The clock moves only through Sleep in this test, so 200 stands for one 100 ms window for each
  // of the two GPUs.
  EXPECT_EQ(clock.now, 200);
  EXPECT_EQ(Read("GPU", "*videodecode*"), (Records{{kIntegrated, 22}, {kDiscrete, 0}}));
  // A filter that matches nothing gives a known load of 0 for an adapter, which differs from the
  // NaN of a failed reading.
  EXPECT_EQ(Read("GPU", "*no such engine*"), (Records{{kIntegrated, 0}, {kDiscrete, 0}}));
  EXPECT_THAT(Read("VPU"), IsEmpty());
}

TEST_F(AdapterCounters, CapPercentagesCutGigabytesAndNarrowNames) {
  const std::wstring endless = L"Olvex Korvel " + std::wstring(5000, L'x');
  // The first two adapters share a name and give one record, with the figures of the one listed
  // first. Its loads add up to 60.5 + 30.5 + 25.5 = 116.5 and are capped at 100, and its 1.999 GB
  // is cut to 1.99, which comes back as the nearest float.
  machine.adapters.list = {
      {L"Olvex® Graphics \U0001F680\xDC00",
       {0x2B3, -2},
       false,
       {{L"3D", {60.5, 30.5, 25.5}}},
       1.999 * kGibibyte},
      {L"Olvex® Graphics \U0001F680\xDC00", {2, 0}, false, {{L"3D", {1.5}}}, 5 * kGibibyte},
      {L"Olvex Audio", {3, 0}},
      {endless, {4, 0}, false, {}, 300 * kGibibyte},
  };
  // Names stop after 255 characters. In the other name the surrogate pair turns into one question
  // mark and the lone surrogate after it into another.
  const std::string cut(endless.begin(), endless.begin() + 255), narrowed = "Olvex? Graphics ??";
  EXPECT_EQ(ReadShared(), (Records{{cut, 300}, {narrowed, 1.9900000095367432}}));
  EXPECT_EQ(Read("GPU"), (Records{{cut, 0}, {narrowed, 100}}));
  // The high part -2 prints as 0xFFFFFFFE and both parts are padded to eight digits. The doubled
  // star comes from joining the identifier's closing star to the filter's opening one. This
  // adapter's path is the latest because records follow name order, not list order.
  EXPECT_EQ(machine.counters.latestAddedPath,
            LR"(\GPU Engine(*0xFFFFFFFE_0x000002B3**3d*)\Utilization Percentage)");
}

TEST_F(AdapterCounters, LeaveInvalidInstancesOutOfTheSum) {
  // The flag false marks an instance as invalid. The integrated GPU still has one valid instance
  // and reports its 2 GB alone, while the discrete one has no valid instance left and reports NaN.
  machine.counters.Define(L"GPU Adapter Memory", L"Shared Usage", CounterKind::Level, [](double) {
    return RawValues{{L"luid_0x00000000_0x0000C85A_phys_0", 2 * kGibibyte},
                     {L"luid_0x00000000_0x0000C85A_phys_1", kGibibyte, false},
                     {L"luid_0x00000000_0x0000D1F4_phys_0", kGibibyte, false}};
  });
  EXPECT_THAT(ReadShared(), ElementsAre(Pair(kIntegrated, 2), Pair(kDiscrete, IsNan())));

  // A process that appears between the two collections has no rate yet.
  machine.counters.Define(
      L"GPU Engine", L"Utilization Percentage", CounterKind::ShareOfTime, [](double now) {
        // The first instance grows by 0.105 of the time that passes, a load of 10.5 percent that
        // is cut to 10. The second has the time in its name, so the two collections never see the
        // same instance.
        return RawValues{{L"pid_1_luid_0x00000000_0x0000C85A_3D", 0.105 * now},
                         {L"pid_" + std::to_wstring(now) + L"_luid_0x00000000_0x0000C85A_3D", 0}};
      });
  EXPECT_EQ(Read("GPU"), (Records{{kIntegrated, 10}, {kDiscrete, 0}}));
}

TEST_F(AdapterCounters, FindTheNpuThroughDriverConfigurationSpaceAndWmi) {
  EXPECT_EQ(Read("NPU"), kNpuLoad);
  // The identifiers come from the device's configuration space and are written in lower-case hex.
  // WQL treats a backslash as an escape, so the query text itself has to contain two.
  EXPECT_EQ(
      machine.wmi.latestQuery,
      LR"(SELECT * FROM Win32_PnPEntity Where deviceid Like '%PCI\\VEN_1f2a&DEV_0a5c&SUBSYS_00031e4d%&Rev%')");
  EXPECT_EQ(Read("NPU", "*", "GPU Process Memory", "Total Committed"), (Records{{kNpu, 1.5}}));

  // A host thread may have entered another COM model, which must survive the lookup.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  EXPECT_EQ(Read("NPU"), kNpuLoad);
  // The lookup must balance its own COM calls: one CoUninitialize too many would end the host
  // thread's apartment, and one too few would keep it alive.
  EXPECT_EQ(machine.wmi.OpenObjects(), 1);
  CoUninitialize();
}

TEST_F(AdapterCounters, WithoutAnNpuNameNoAdapterIsTheNpu) {
  // An unknown NPU name must not be compared as empty text, or this nameless adapter would match
  // it.
  machine.adapters.list.push_back({L"", {9, 0}});
  // Another header layout, and a subsystem identifier of 0.
  for (const auto& [offset, value] : {std::pair(0x0E, 0x81), {0x2E, 0}}) {
    const auto altered =
        REDIRECT_IMPORT(kThisProgram, DeviceIoControl,
                        [&](auto real, HANDLE device, DWORD code, void* record, auto... rest) {
                          const BOOL answered = real(device, code, record, rest...);
                          // Configuration space starts 29 bytes into the driver's reply. The byte
                          // is changed after the real call, which would otherwise overwrite it.
                          static_cast<BYTE*>(record)[29 + offset] = value;
                          return answered;
                        });
    EXPECT_THAT(Read("NPU"), IsEmpty());
    // An unusable header ends the lookup before WMI is asked at all.
    EXPECT_EQ(machine.wmi.latestQuery, L"");
  }
  // Now the identifiers are readable but WMI has no device to match; after that, the firmware
  // table that leads to the configuration space is emptied too.
  machine.wmi.devices.pop_back();
  EXPECT_THAT(Read("NPU"), IsEmpty());
  machine.firmware.mcfg.clear();
  EXPECT_THAT(Read("NPU"), IsEmpty());
}

TEST_F(AdapterCounters, EachFailingCallSpoilsOnlyItsOwnFigureAndLeavesNothingOpen) {
  const Matcher<Records> none = IsEmpty();
  const Matcher<Records> firstUnknown = ElementsAre(Pair(kIntegrated, IsNan()), kGpuLoads[1]);
  const Matcher<Records> lastUnknown = ElementsAre(kGpuLoads[0], Pair(kDiscrete, IsNan()));
  // Each row names the adapter type, the call, which occurrence of it fails, and the result. A GPU
  // takes two collections and two array calls, so occurrence 1 hits the first GPU and occurrence 4
  // the second. A failed adapter query drops the adapter, a refused path counts as 0, and a
  // failure further on gives NaN.
  const std::tuple<const char*, const char*, int, Matcher<Records>> cases[] = {
      {"GPU", "GetProcAddress", 1, none},
      {"GPU", "D3DKMTEnumAdapters3", 1, none},
      {"GPU", "D3DKMTEnumAdapters3", 2, none},
      {"GPU", "D3DKMTQueryAdapterInfo", 1, ElementsAre(kGpuLoads[0])},
      {"GPU", "PdhValidatePath", 1, ElementsAre(Pair(kIntegrated, 0), kGpuLoads[1])},
      {"GPU", "PdhOpenQuery", 1, firstUnknown},
      {"GPU", "PdhAddCounter", 2, lastUnknown},
      {"GPU", "PdhCollectQueryData", 1, firstUnknown},
      {"GPU", "PdhCollectQueryData", 4, lastUnknown},
      {"GPU", "PdhGetFormattedCounterArray", 1, firstUnknown},
      {"GPU", "PdhGetFormattedCounterArray", 4, lastUnknown},
      {"NPU", "CoInitializeEx", 1, none},
      {"NPU", "CoCreateInstance", 1, none},
      {"NPU", "ConnectServer", 1, none},
      {"NPU", "CoSetProxyBlanket", 1, none},
      {"NPU", "ExecQuery", 1, none},
      {"NPU", "Next", 1, none},
      {"NPU", "Get", 1, none},
  };
  // Loads add one and frees take one away, so zero after a read means that the error path released
  // its libraries too.
  int libraryReferences = 0;
  const auto load = REDIRECT_IMPORT(kThisProgram, LoadLibraryA, [&](auto real, const char* name) {
    return ++libraryReferences, real(name);
  });
  const auto unload = REDIRECT_IMPORT(kThisProgram, FreeLibrary, [&](auto real, HMODULE module) {
    return --libraryReferences, real(module);
  });
  for (const auto& [type, call, nth, expected] : cases) {
    SCOPED_TRACE(call);
    machine.faults.FailOnce(call, nth);
    EXPECT_THAT(Read(type), expected);
    // The failure must have been used up; a row whose occurrence is never reached would otherwise
    // pass without testing anything.
    EXPECT_FALSE(machine.faults.IsPending());
    EXPECT_EQ(machine.OpenResources(), 1u);
    EXPECT_EQ(libraryReferences, 0);
    // A failure must not stick: the next read of the same type gives the full result again.
    EXPECT_EQ(Read(type), type[0] == 'G' ? kGpuLoads : kNpuLoad);
  }
  {
    // The inner block ends this failure before the next one is set up.
    const auto noString = FAIL_NTH_CALL(2, SysAllocString, nullptr, 0);
    EXPECT_THAT(Read("NPU"), none);
  }
  const auto noLibrary = FAIL_CALL(LoadLibraryA, nullptr, ERROR_MOD_NOT_FOUND);
  EXPECT_THAT(Read("GPU"), none);
}

}  // namespace
