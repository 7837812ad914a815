#include "FakeCounters.h"

#include <gtest/gtest.h>

#include "WinPerfCounter.h"

namespace {

class FakeLibrary final : public WinPerfCounter {
 public:
  int InitPerfCounterlib() override {
    fakeCounters.lifeCycle += 'I';
    usable = fakeCounters.initStatus == RET_SUCCESS;
    return fakeCounters.initStatus;
  }

  int UnInitPerfCounterlib() override {
    fakeCounters.lifeCycle += 'U';
    EXPECT_EQ(fakeCounters.arraysHandedOut, 0);
    usable = false;
    return RET_SUCCESS;
  }

  PerfCounterItem* GetAdapterPerfCounterData(std::string object, std::string counter,
                                             std::string filter, std::string type,
                                             std::uint64_t* count) override {
    return GetPerfCounterData(type + " " + object, counter, filter, count);
  }

  PerfCounterItem* GetPerfCounterData(std::string object, std::string counter,
                                      std::uint64_t* count) override {
    return GetPerfCounterData(object, counter, "*", count);
  }

  PerfCounterItem* GetPerfCounterData(std::string object, std::string counter, std::string instance,
                                      std::uint64_t* count) override {
    EXPECT_TRUE(usable);
    EXPECT_EQ(fakeCounters.arraysHandedOut, 0);
    *count = 0;
    const auto result = fakeCounters.results.find(object + "/" + counter + "/" + instance);
    if (result == fakeCounters.results.end()) return nullptr;

    ++fakeCounters.arraysHandedOut;
    auto* items = new PerfCounterItem[result->second.size()]();
    for (const auto& [name, value] : result->second) {
      name.copy(items[*count].name, 255);
      items[(*count)++].value = value;
    }
    return items;
  }

  int FreePerfCounterData(void* items) override {
    --fakeCounters.arraysHandedOut;
    delete[] static_cast<PerfCounterItem*>(items);
    return RET_SUCCESS;
  }

  int GetUsedMemoryText(std::string& text) override {
    text = fakeCounters.usedMemory.value_or("NA");
    return fakeCounters.usedMemory ? RET_SUCCESS : RET_FAILURE;
  }

 private:
  bool usable = false;
};

}  // namespace

WinPerfCounter* CreatePerfCounter() {
  fakeCounters.lifeCycle += 'C';
  return fakeCounters.creationFails ? nullptr : new FakeLibrary;
}

void DestroyPerfCounter(WinPerfCounter* counter) {
  fakeCounters.lifeCycle += 'D';
  delete counter;
}
