// Measures the shipped DLL on the stand-in machine. Both sides of a ratio are taken in the same
// run.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <optional>

#include "HandleLedger.h"
#include "LoadedModule.h"
#include "Machine.h"
#include "ProcessUsage.h"
#include "ProviderRef.h"

namespace standin {
namespace {

constexpr int kIntervalMs = 1000;

double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

template <class Work>
double TimeMs(Work work) {
  const double start = NowMs();
  work();
  return NowMs() - start;
}

double Median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

double ProcessorTimeMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return (std::bit_cast<std::uint64_t>(kernel) + std::bit_cast<std::uint64_t>(user)) / 1e4;
}

class Bench final : Yzo::IFramework {
 public:
  bool Run() {
    SystemRead();
    AdapterReads();
    SamplerTiming();
    ProcessorTime();
    Growth();
    return allWithin;
  }

 private:
  void RaiseEvent(const std::string&, std::int32_t flag) override {
    if (flag != Yzo::kSamplingFlag) return;
    const std::lock_guard lock(mutex);
    eventTimeMs = NowMs();
    raised.notify_one();
  }
  void CreateNode(const std::string&, const std::string&, const std::string&) override {}
  std::string GetInstanceName() override { return "Stats"; }

  ProviderRef Create(const std::string& name) {
    eventTimeMs.reset();
    return Hold(module.Api().CreateInstance(this, "Olvex.Yzo." + name, "{}"));
  }

  // Gives the time at which the event was raised.
  double AwaitEvent() {
    std::unique_lock lock(mutex);
    if (!raised.wait_for(lock, std::chrono::seconds(10),
                         [this] { return eventTimeMs.has_value(); }))
      throw std::runtime_error("no event came");
    return *std::exchange(eventTimeMs, std::nullopt);
  }

  void Report(const std::string& figure, double value, double limit, const char* unit) {
    allWithin &= value <= limit;
    std::printf("%-52s %9.3f  limit %5.2f %-6s%s\n", figure.c_str(), value, limit, unit,
                value <= limit ? "" : " OVER");
    std::fflush(stdout);
  }

  void SystemRead() {
    CounterService& service = machine.counters;
    PDH_HQUERY query;
    service.OpenQuery(&query);
    std::vector<PDH_HCOUNTER> counters;
    for (const wchar_t* path :
         {LR"(\System()\System Up Time)", LR"(\System()\Threads)", LR"(\System()\Processes)",
          LR"(\Processor(_Total)\% Idle Time)", LR"(\Memory()\% Committed Bytes In Use)",
          LR"(\PhysicalDisk(*)\% Disk Time)", LR"(\PhysicalDisk(*)\Disk Read Bytes/sec)",
          LR"(\PhysicalDisk(*)\Disk Write Bytes/sec)"}) {
      service.AddCounter(query, path, &counters.emplace_back());
    }
    const auto bareRead = [&] {
      service.Collect(query);
      for (const PDH_HCOUNTER counter : counters) {
        DWORD size = 0, count = 0;
        service.FormatArray(counter, PDH_FMT_LARGE, &size, &count, nullptr);
        std::vector<PDH_FMT_COUNTERVALUE_ITEM_W> items(size / sizeof(PDH_FMT_COUNTERVALUE_ITEM_W) +
                                                       1);
        service.FormatArray(counter, PDH_FMT_LARGE, &size, &count, items.data());
      }
    };

    const ProviderRef system = Create("SysPerf");
    system->GetValue("");
    std::vector<double> reads, bareReads;
    for (int round = 0; round < 25; ++round) {
      Sleep(105);  // long enough for the read to collect
      reads.push_back(TimeMs([&] { system->GetValue(""); }));
      Sleep(105);
      bareReads.push_back(TimeMs(bareRead));
    }
    service.CloseQuery(query);
    Report("system read, against collecting and formatting", Median(reads) / Median(bareReads),
           1.25, "times");
    std::printf("  (%.2f ms against %.2f ms)\n", Median(reads), Median(bareReads));
  }

  void AdapterReads() {
    double waitedMs = 0;
    const auto timedSleep = REDIRECT_IMPORT(module.Handle(), Sleep, [&](auto real, DWORD ms) {
      waitedMs += TimeMs([&] { real(ms); });
    });
    for (const std::string name : {"IGfxPerf", "DGfxPerf", "NPUPerf"}) {
      const ProviderRef provider = Create(name);
      std::vector<double> ratios;
      for (int round = 0; round < 3; ++round) {
        waitedMs = 0;
        const double readMs = TimeMs([&] { provider->GetValue(""); });
        ratios.push_back(readMs / waitedMs);
      }
      Report(name + " read, against its waits", Median(ratios), 1.05, "times");
    }
  }

  void SamplerTiming() {
    // A sample lasts from its collection to its event.
    std::atomic<double> sampleStartMs = 0;
    const auto timedCollection =
        REDIRECT_IMPORT(module.Handle(), PdhCollectQueryData, [&](auto real, PDH_HQUERY query) {
          sampleStartMs = NowMs();
          return real(query);
        });
    const ProviderRef system = Create("SysPerf");
    std::vector<double> periods, stops;
    Subscribe(*system, "Uptime", kIntervalMs);
    for (double previousMs = AwaitEvent(); periods.size() < 5;) {
      const double eventMs = AwaitEvent();
      periods.push_back((eventMs - previousMs) / (kIntervalMs + eventMs - sampleStartMs));
      previousMs = eventMs;
    }
    Report("sampler's period, against interval and sample", Median(periods), 1.01, "times");

    for (int round = 0; round < 9; ++round) {
      Subscribe(*system, "Uptime", kIntervalMs);
      AwaitEvent();
      Sleep(20);  // lets the sampler reach its wait
      stops.push_back(TimeMs([&] { system->UnregisterEvent("Uptime"); }));
    }
    Report("unregistering a waiting sampler, of the interval", 100 * Median(stops) / kIntervalMs, 1,
           "%");
  }

  void ProcessorTime() {
    const ProviderRef system = Create("SysPerf");
    for (const char* event :
         {"Uptime", "ThreadCount", "ProcessCount", "MemoryUsage", "MemoryInUse", "DiskActiveTime",
          "DiskReadSpeed", "DiskWriteSpeed", "TotalIdleTime", "TotalBusyTime"}) {
      Subscribe(*system, event, kIntervalMs);
    }
    Sleep(kIntervalMs / 2);
    const double before = ProcessorTimeMs();
    const double elapsedMs = TimeMs([] { Sleep(8 * kIntervalMs); });
    Report("processor time with ten events, of one core",
           100 * (ProcessorTimeMs() - before) / elapsedMs, 1, "%");
  }

  void Growth() {
    const HandleLedger ledger(module.Handle());  // sees service handles and views too
    const auto exercise = [&](int reads, int cycles) {
      for (const ProviderRef system = Create("SysPerf"); reads > 0; --reads) system->GetValue("");
      for (; cycles > 0; --cycles) {
        const ProviderRef system = Create("SysPerf");
        Subscribe(*system, "Uptime", kIntervalMs);
        AwaitEvent();
      }
    };
    const auto held = [&] {
      return static_cast<double>(KernelHandles() + ledger.Count() + machine.OpenResources());
    };
    // The thread library gives each process-wide mutex a handle when it is first contended, which
    // takes many cycles to happen. They are quick while another instance keeps the driver up.
    if (const ProviderRef keeper = Create("NPUPerf")) exercise(100, 1000);
    exercise(0, 3);
    const double heldBefore = held(), heapBefore = LiveHeapKiB();
    exercise(10'000, 100);
    Report("growth in handles and queries", held() - heldBefore, 0, "");
    Report("growth in live heap", LiveHeapKiB() - heapBefore, 64, "KiB");
  }

  const LoadedModule module;
  Machine machine{module.Handle()};
  std::mutex mutex;
  std::condition_variable raised;
  std::optional<double> eventTimeMs;  // guarded by mutex while a sampler runs
  bool allWithin = true;
};

}  // namespace
}  // namespace standin

int main() { return standin::Bench().Run() ? 0 : 1; }
