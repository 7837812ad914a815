/*
 * Checks system-wide counters, the error trace, the used-memory text and a failing start of the
 * library. The fixture defines a steady level and a rate, and Read sends one path through the
 * library and Take. Rates depend on when the shared query last collected and when a counter was
 * last added, so many tests are built around exact steps of the manual clock. The last test
 * creates its own library objects, as the fixture requires initialisation to succeed.
 */
#include <cmath>

#include "CounterLibrary.h"
#include "DebugHandles.h"
#include "TraceRecorder.h"

namespace {

using namespace testing;
using namespace standin;

class SystemCounters : public CounterLibrary {
 protected:
  SystemCounters() {
    Script(L"Level", CounterKind::Level, {{L"", 42.9}});
    // Idle for three quarters of the time, in clock ticks.
    machine.counters.Define(L"Test", L"Idle", CounterKind::ShareOfTime, [](double now) {
      // Idle time grows in whole ticks, so a window that begins or ends between two ticks measures
      // slightly more or less than 75 percent.
      constexpr double kTick = 0.015625;
      return RawValues{{L"_Total", std::floor(0.75 * now / kTick) * kTick}};
    });
  }

  void Script(const wchar_t* counter, CounterKind kind, RawValues values) {
    machine.counters.Define(L"Test", counter, kind, [=](double) { return values; });
  }

  Records Read(const std::string& counter, const std::string& instance) {
    std::uint64_t count = 99;
    // A failed read returns null with a count of 0, which Take accepts, so callers see an empty
    // list.
    PerfCounterItem* items = library->GetPerfCounterData("Test", counter, instance, &count);
    return Take(items, count);
  }

  const Records kLevel = {{"", 42}};
  const Records kIdle = {{"_Total", 75}};
};

TEST_F(SystemCounters, GiveOneRecordPerValidInstanceUnderAWholeName) {
  // The level is 42.9 and the fraction is cut, not rounded.
  EXPECT_EQ(Read("Level", ""), kLevel);
  EXPECT_EQ(machine.counters.latestAddedPath, LR"(\Test()\Level)");

  Script(L"Many", CounterKind::Level,
         {{L"1 D:", 1},
          {L"stale", 2, false},
          {L"0 É:", 5e12},
          {L"broken \xD800", 4},
          {std::wstring(128, L'é'), 5}});
  // The last name takes 256 bytes in UTF-8, two for each letter. It is cut to 127 whole letters,
  // or 254 bytes, so that no letter is split. The name with a lone surrogate becomes empty but
  // keeps its value, and the stale instance is left out.
  std::string cut;
  for (int i = 0; i < 127; ++i) cut += "é";
  std::uint64_t count = 0;
  // Without an instance argument the path gets the wildcard, as the last check shows.
  PerfCounterItem* items = library->GetPerfCounterData("Test", "Many", &count);
  EXPECT_EQ(Take(items, count), (Records{{"1 D:", 1}, {"0 É:", 5e12}, {"", 4}, {cut, 5}}));
  EXPECT_EQ(machine.counters.latestAddedPath, LR"(\Test(*)\Many)");
}

TEST_F(SystemCounters, EightPathsReadBackToBackShareOneCollectionAndOneWindow) {
  const auto sample = [&] {
    // A path that is refused is tried again in every sample, and must not count as a new counter.
    EXPECT_THAT(Read("No such counter", "*"), IsEmpty());
    std::vector<Records> results;
    for (const char* instance : {"*", "_Total", "_T*", "_To*", "_Tot*", "_Tota*", "*l", "*al"}) {
      results.push_back(Read("Idle", instance));
      clock.Advance(1);
    }
    return results;
  };
  EXPECT_THAT(sample(), Each(IsEmpty()));
  EXPECT_THAT(sample(), Each(IsEmpty()));
  for (int second = 1; second <= 3; ++second) {
    // Reading the eight paths advances the clock by 8 ms, so 992 more make each round last one
    // second.
    clock.Advance(992);
    EXPECT_THAT(sample(), Each(ElementsAre(Pair("_Total", DoubleNear(75, 2)))));
    // The eight new paths cost eight collections over the first two samples. From then on a whole
    // sample adds one, however many paths it reads.
    EXPECT_EQ(machine.counters.collections, 8 + second);
  }
}

TEST_F(SystemCounters, ANewCounterHoldsBackRatesButNotLevelsUntilAFullWindowHasPassed) {
  Read("Idle", "*");
  clock.Advance(1000);
  EXPECT_EQ(Read("Idle", "*"), kIdle);

  clock.Advance(1);
  // Adding this counter at 1001 ms restarts the window for the whole query. Idle therefore has no
  // rate at 1100 ms and gets one again at 1101 ms, while the level can be read throughout.
  EXPECT_EQ(Read("Level", ""), kLevel);
  clock.Advance(99);
  EXPECT_THAT(Read("Idle", "*"), IsEmpty());
  EXPECT_EQ(Read("Level", ""), kLevel);
  clock.Advance(1);
  // Just the number of records is checked, because the steps in idle time make the value inexact
  // over 100 ms.
  EXPECT_THAT(Read("Idle", "*"), SizeIs(1));
}

TEST_F(SystemCounters, ARateWhoseFirstCollectionFailedIsStillKnownAsARate) {
  machine.faults.FailOnce("PdhCollectQueryData");
  Read("Idle", "*");
  Read("Level", "");
  Read("Level", "*");
  // The clock has not moved, so a rate cannot exist yet. If the failed first collection had left
  // Idle marked as a level, this read would return a record.
  EXPECT_THAT(Read("Idle", "*"), IsEmpty());
}

TEST_F(SystemCounters, EachFailingCallIsTracedAndTheNextReadSucceeds) {
  DebugHandle_t* trace = nullptr;
  ASSERT_EQ(InitDebugHandle("TallyReaderKit", &trace), RET_SUCCESS);
  SetDebugCallback(trace, TraceRecorder::Record);
  // With errors as the sole trace level, each failure below can be matched to exactly one message.
  SetDebugCallbackMask(trace, TRACE_ERROR);

  const std::tuple<const char*, int, const char*> cases[] = {
      {"PdhAddCounter", 1, "\n PdhAddCounterA failed"},
      {"PdhCollectQueryData", 1, "\n PdhCollectQueryData failed"},
      {"PdhGetFormattedCounterArray", 1, "\n PDH_NO_MORE_DATA"},
      {"PdhGetFormattedCounterArray", 2, "\n PdhGetFormattedCounterArray failed"},
  };
  std::string newPath;
  for (const auto& [call, nth, message] : cases) {
    machine.faults.FailOnce(call, nth);
    std::uint64_t count = 99;
    // The path grows by one star per round, so it is new to the library and the counter has to be
    // added again. A known path would skip the call that is meant to fail.
    EXPECT_EQ(library->GetPerfCounterData("Test", "Level", newPath += '*', &count), nullptr)
        << call;
    EXPECT_EQ(count, 0u);
    EXPECT_THAT(TraceRecorder::Take(), ElementsAre(message));
    // The same path works on the second try, so the failed attempt left no broken entry behind.
    EXPECT_EQ(Read("Level", newPath), kLevel) << call;
  }
  UnInitDebugHandle(trace);
}

TEST_F(SystemCounters, UsedMemoryIsCutToHundredthsOfAGigabyte) {
  double used = 0;
  const auto memory =
      REDIRECT_IMPORT(kThisProgram, GlobalMemoryStatusEx, [&](auto, MEMORYSTATUSEX* status) {
        status->ullTotalPhys = 16 * kGibibyte;
        status->ullAvailPhys = (16 - used) * kGibibyte;
        // Zero doubles as the signal for a failing system call.
        return used > 0;
      });
  std::string text;
  const auto read = [&](double gibibytes) {
    used = gibibytes;
    const int status = library->GetUsedMemoryText(text);
    return std::pair(status, text);
  };
  EXPECT_THAT(read(0), Pair(5, "NA"));
  EXPECT_THAT(read(8), Pair(1, "8.000000"));
  EXPECT_THAT(read(1.239), Pair(1, "1.230000"));
  // A failed query gives "NA" before the first success, but later leaves the last good text in
  // place.
  EXPECT_THAT(read(0), Pair(5, "1.230000"));
}

TEST(CounterLibraryStart, AFailureGivesItsStatusAndIsUndoneByUninitialising) {
  const ServiceProbe service;
  Machine machine(kThisProgram);
  const auto driverFails = FAIL_CALL(DeviceIoControl, FALSE, ERROR_GEN_FAILURE);
  machine.faults.FailOnce("PdhOpenQuery");
  // PdhOpenQuery fails just once, so the first round ends with status 5 and no query, and the
  // second starts normally with one. The driver fails in both, which makes uninitialising report
  // failure, yet the query still has to be closed.
  for (const auto& [status, queries] : {std::pair(5, 0u), {0, 1u}}) {
    WinPerfCounter* library = CreatePerfCounter();
    EXPECT_EQ(library->InitPerfCounterlib(), status);
    EXPECT_EQ(machine.OpenResources(), queries);
    EXPECT_EQ(library->UnInitPerfCounterlib(), RET_FAILURE);
    EXPECT_EQ(machine.OpenResources(), 0u);
    DestroyPerfCounter(library);
  }
}

}  // namespace
