#include <future>

#include "ProvidersFixture.h"
#include "SystemPerfCounter.h"

namespace {

using namespace testing;
using namespace Yzo;

using SharedCounter = Providers;

TEST_F(SharedCounter, LivesFromTheFirstInstanceToTheLast) {
  ProviderRef system = Create("SysPerf"), npu = Create("NPUPerf");
  system.reset();
  EXPECT_EQ(fakeCounters.lifeCycle, "CI");
  npu.reset();
  EXPECT_EQ(fakeCounters.lifeCycle, "CIUD");

  EXPECT_THROW(Create("SysPerf", R"({"init":{"a":1}})"), JsonException);
  EXPECT_THROW(Create("SysPerf", R"({"children":[1]})"), Json::type_error);
  EXPECT_EQ(fakeCounters.lifeCycle,
            "CIUD"
            "CIUD");
}

TEST_F(SharedCounter, AFailedInitialisationLastsForTheProcess) {
  fakeCounters.initStatus = RET_FAILURE;
  ProviderRef first = Create("SysPerf");
  fakeCounters.initStatus = RET_SUCCESS;
  ProviderRef second = Create("DGfxPerf");
  EXPECT_EQ(fakeCounters.lifeCycle,
            "CIUD"
            "CI");

  EXPECT_THAT(Read(first).flatten(), Each(Json()));
  EXPECT_THAT([&] { Read(second); },
              Fails<YzoException>(1, "\n VantryProvider Initialise exception...\n"));
  first.reset();
  second.reset();

  fakeCounters.creationFails = true;
  EXPECT_THAT(Read(Create("SysPerf")).flatten(), Each(Json()));
  EXPECT_EQ(fakeCounters.lifeCycle,
            "CIUD"
            "CIUD"
            "C");
}

TEST_F(SharedCounter, ReadsByInstanceAndRefusesOtherCategories) {
  SystemPerfCounter provider(&host, "{}");
  results["O/C/*"] = {{"a", 1}, {"", 2}};
  results["GPU O/C/*"] = {{"first", 3}, {"second", 4}};
  results["VPU O/C/*"] = {};
  const CounterInfo info{"*", "O", "C"};
  Json data;
  std::string key = "Key";
  for (const char* category : {"System", "GPU", "VPU"})
    EXPECT_TRUE(provider.ReadCounterByInstance(category, info, data, key));
  for (const char* category : {"NPU", "system"})
    EXPECT_FALSE(provider.ReadCounterByInstance(category, info, data, key));
  EXPECT_FALSE(provider.ReadCounter("VPU", info, data, key, ""));
  EXPECT_EQ(data.dump(), R"({"GPU":[{"Key":3.0,"Name":"first"}],"Key":2.0,"a":1.0})");

  EXPECT_THROW(provider.ReadCounter("System", info, data, key, ""), Json::type_error);
  EXPECT_EQ(fakeCounters.arraysHandedOut, 0);
}

TEST_F(SharedCounter, ServesAllProvidersFromManyThreadsWhileInstancesComeAndGo) {
  // The scripted figures never change, so any other document is a half-written one.
  const std::pair<const char*, const char*> kinds[] = {
      {"SysPerf", "Uptime"}, {"IGfxPerf", "IGFX"}, {"DGfxPerf", "DGFX"}, {"NPUPerf", "NPU"}};
  Json whole;
  for (const auto& [name, event] : kinds) whole[event] = Read(Create(name), event);
  host.onSample = [&](const std::string& text) {
    const Json event = Json::parse(text);
    EXPECT_EQ(event.front().at("CurrentValue"), std::as_const(whole).at(event.begin().key()));
  };

  const auto work = [&](int first) {
    for (int round = first; round < first + 24; ++round) {
      const auto [name, event] = kinds[round % 4];
      const ProviderRef provider = Create(name);
      const auto read = [&, event = event] {
        EXPECT_EQ(Read(provider, event), std::as_const(whole).at(event));
      };
      auto reader = std::async(std::launch::async, read);
      Subscribe(*provider, event, 1000);
      read();
    }
  };
  std::vector<std::future<void>> threads;
  for (int i = 0; i < 6; ++i) threads.push_back(std::async(std::launch::async, work, i));
  for (auto& thread : threads) thread.get();
  EXPECT_GT(host.samples.Size(), 0u);
  EXPECT_THAT(fakeCounters.lifeCycle, EndsWith("CIUD"));
}

}  // namespace
