#pragma once

#include "FakeCounters.h"
#include "Json.h"
#include "TestHost.h"

// The providers on a scripted machine with a disk, two GPUs and an NPU.
class Providers : public testing::Test {
 protected:
  using Json = Yzo::Json;

  Providers() {
    const auto gpus = [](double first) {
      return FakeCounters::Records{{"Olvex Graphics", first},
                                   {"Olvex Korvel Discrete", first + 10}};
    };
    fakeCounters = {};
    results = {
        {"System/System Up Time/", {{"", 3600}}},
        {"System/Threads/", {{"", 900}}},
        {"System/Processes/", {{"", 80}}},
        {"Memory/% Committed Bytes In Use/", {{"", 41}}},
        {"Processor/% Idle Time/_Total", {{"_Total", 97.5}}},
        {"PhysicalDisk/% Disk Time/*", {{"0 C:", 1}, {"_Total", 2}}},
        {"PhysicalDisk/Disk Read Bytes/sec/*", {{"0 C:", 3}, {"_Total", 4}}},
        {"PhysicalDisk/Disk Write Bytes/sec/*", {{"0 C:", 5}, {"_Total", 6}}},
        {"GPU GPU Engine/Utilization Percentage/*3d*", gpus(1)},
        {"GPU GPU Engine/Utilization Percentage/*copy*", gpus(2)},
        {"GPU GPU Adapter Memory/Shared Usage/*", gpus(3)},
        {"GPU GPU Engine/Utilization Percentage/*videodecode*", gpus(4)},
        {"GPU GPU Engine/Utilization Percentage/*videoprocessing*", gpus(5)},
        {"NPU GPU Engine/Utilization Percentage/*3d*", {{"N", 1}}},
        {"NPU GPU Engine/Utilization Percentage/*copy*", {{"N", 2}}},
        {"NPU GPU Process Memory/Dedicated Usage/*", {{"N", 3}}},
        {"NPU GPU Adapter Memory/Shared Usage/*", {{"N", 4}}},
        {"NPU GPU Process Memory/Total Committed/*", {{"N", 5}}},
    };
  }

  ProviderRef Create(const std::string& name, const std::string& config = "{}") {
    return HoldNew(api->CreateInstance(&host, "Olvex.Yzo." + name, config));
  }

  static Json Read(const ProviderRef& provider, const std::string& path = "") {
    return Json::parse(provider->GetValue(path));
  }

  std::map<std::string, FakeCounters::Records>& results = fakeCounters.results;
  TestHost host;
  const std::unique_ptr<IProviderApi> api{ProviderApiCreate()};
};
