/*
 * Provides the fixture for counter tests: a library object running on a simulated machine and a
 * hand-driven clock, both of which work by redirecting this program's imports. SetUp initialises
 * the library, and TearDown checks what is open before and after uninitialising it.
 */
#pragma once

#include <gmock/gmock.h>

#include "FailingCall.h"
#include "Machine.h"
#include "ServiceProbe.h"
#include "WinPerfCounter.h"

// A steady clock that moves only when told to, or by sleeping.
class ManualClock {
 public:
  void Advance(DWORD milliseconds) { now += milliseconds; }

  LONGLONG now = 0;  // in milliseconds

 private:
  const standin::ImportRedirect counter = REDIRECT_IMPORT(
      standin::kThisProgram, QueryPerformanceCounter, [this](auto, LARGE_INTEGER* ticks) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        // Milliseconds are scaled to the real frequency, so the caller's own division restores
        // them: at 10 MHz, 200 ms become 2,000,000 ticks.
        ticks->QuadPart = now * frequency.QuadPart / 1000;
        return TRUE;
      });
  const standin::ImportRedirect sleep =
      REDIRECT_IMPORT(standin::kThisProgram, Sleep, [this](auto, DWORD ms) { Advance(ms); });
};

// An initialised library object on the stand-in driver and machine.
class CounterLibrary : public testing::Test {
 protected:
  using Records = std::vector<std::pair<std::string, double>>;

  void SetUp() override { ASSERT_EQ(library->InitPerfCounterlib(), RET_SUCCESS); }

  void TearDown() override {
    EXPECT_EQ(machine.OpenResources(), 1u) << "only the persistent query may be open";
    EXPECT_EQ(library->UnInitPerfCounterlib(), RET_SUCCESS);
    EXPECT_EQ(machine.OpenResources(), 0u);
  }

  Records Take(PerfCounterItem* items, std::uint64_t count) {
    Records records;
    for (std::uint64_t i = 0; i < count; ++i) records.emplace_back(items[i].name, items[i].value);
    bool freed = false;
    const auto watch = REDIRECT_IMPORT(standin::kThisProgram, free, [&](auto real, void* block) {
      // Other blocks may be freed in the same call, so one match is enough.
      freed |= block == items;
      real(block);
    });
    EXPECT_EQ(library->FreePerfCounterData(items), items ? RET_SUCCESS : RET_NULL_POINTER);
    EXPECT_TRUE(freed || !items);
    return records;
  }

  const ServiceProbe service;
  ManualClock clock;
  standin::Machine machine{standin::kThisProgram};
  // Declared last and so destroyed first, while the clock and machine it runs on still exist.
  const std::unique_ptr<WinPerfCounter, decltype(&DestroyPerfCounter)> library{CreatePerfCounter(),
                                                                               DestroyPerfCounter};
};
