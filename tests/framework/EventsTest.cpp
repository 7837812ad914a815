/*
 * Checks event registration, from the clamping of settings to samplers that run on their own
 * threads. Registering a generic event starts a sampler that has the delegate publish data, passes
 * an event to the host and then waits for the interval; unregistering stops it and waits for a
 * running callback to end. Tests act through two hooks, the delegate's onSample before an event is
 * built and the host's onSample when it arrives. Journals record the steps and let threads wait
 * for each other, so fixed pauses are needed in just a few places.
 */
#include <future>
#include <thread>

#include "TestDelegate.h"

namespace Yzo {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Long enough that a second sample, or a stop that waits out the interval, cannot fall within a
// test.
constexpr int kHour = 3'600'000;

bool IsEvent(const std::string& text, const std::string& name) {
  return Json::parse(text).contains(name);
}

// The events "A" and "B" have no lower bound on their interval; "Tree" has the default one.
class Events : public Test {
 protected:
  TestProvider<> Create() {
    return TestProvider(
        host, {{DATA, kDataSchema}}, "{}",
        Capabilities(R"({"A":{"SamplingIntervalMin":null},"B":{"SamplingIntervalMin":null}})"));
  }

  // The absence of events can only be seen by letting time pass.
  void ExpectSilence() {
    // This catches samplers with short intervals; one that waits an hour would look just as
    // silent.
    const std::size_t count = host.samples.Size();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(host.samples.Size(), count);
  }

  TestHost host;
  Journal steps;
  // Declared last, so it is created when the host exists and destroyed before the host and the
  // journal that its callbacks use.
  TestProvider<> provider = Create();
};

TEST(EventSettings, AreClampedToTheCapabilitiesBeforeTheHooksSeeThem) {
  TestHost host;
  const TestProvider provider(
      host,
      {{EVENT,
        R"({"properties":{"Plain":{"properties":{"Nested":{}}},"Bounded":{},"Crossed":{}}})"}},
      "{}",
      Capabilities(
          R"({"Bounded":{"UpperThresholdMax":90,"LowerThresholdMin":-5,"RelativeThresholdMin":2},
                       "Crossed":{"SamplingIntervalMin":2000,"SamplingIntervalMax":1500}})"));
  const auto sampling = [](const std::string& interval) {
    return R"({"TriggerSampling":{"SamplingInterval":)" + interval + "}}";
  };
  // Plain has the default minimum of 1000. Fractions are dropped, 4294969296 is 2^32 + 2000 and
  // keeps its low 32 bits, and 1e300 stops at the largest int. Nested events get no such minimum,
  // so true stays 1. In Crossed the value 1 is raised to 2000 and then lowered to 1500, as the
  // maximum is applied last. Bounded limits its thresholds in the same way: 99.5 to 90, -9 to -5
  // and 0.5 to 2.
  const std::string cases[][3] = {
      {"Plain", sampling("500"), sampling("1000")},
      {"Plain", sampling("2500.9"), sampling("2500")},
      {"Plain", sampling("4294969296"), sampling("2000")},
      {"Plain", sampling("1e300"), sampling("2147483647")},
      {"Plain.Nested", sampling("-1e300"), sampling("-2147483648")},
      {"Plain.Nested", sampling("true"), sampling("1")},
      {"Crossed", sampling("1"), sampling("1500")},
      {"Plain", R"({"TriggerSampling":7})", R"({"TriggerSampling":7})"},
      {"Bounded",
       R"({"TriggerThreshold":{"SamplingInterval":1,"UpperThreshold":99.5,"LowerThreshold":-9,"RelativeThreshold":0.5}})",
       R"({"TriggerThreshold":{"LowerThreshold":-5,"RelativeThreshold":2,"SamplingInterval":1000,"UpperThreshold":90}})"},
  };
  for (const auto& [name, body, clamped] : cases) {
    provider->RegisterEvent(name, nullptr, nullptr, R"({"other":1,"body":)" + body + "}");
    // The hook's latest entry is the text it received: the body is clamped and unrelated members
    // pass through.
    EXPECT_EQ(provider.delegate->hooks.Entries().back(),
              R"({"body":)" + clamped + R"(,"other":1})");
  }
  // These events are defined by the provider's own schema, so the framework starts no sampler for
  // them.
  EXPECT_EQ(provider.delegate->sampleCount, 0);
}

TEST_F(Events, BadNamesAndSettingsAreRefused) {
  const auto registering = [&](std::string name, std::string settings) {
    return [=, this] { provider->RegisterEvent(name, nullptr, nullptr, settings); };
  };
  // A dotted name steps from one property to the next. It must not end on a schema keyword such as
  // type, nor start from an unknown parent.
  for (const char* name : {"", "C", "A.", "A.Other", "A.TriggerType.type", "C.A"}) {
    EXPECT_THAT(
        registering(name, "{}"),
        Fails<ProviderException>(
            50000, "Failed to register for event. Event is unknown in provider event schema"))
        << name;
    EXPECT_THAT([&] { provider->UnregisterEvent(name); },
                Fails<ProviderException>(50000, "Failed to unregister for event."));
  }
  EXPECT_THAT(registering("A", "{"), Throws<Json::parse_error>());
  EXPECT_THAT(registering("A", "[]"), ThrowsMessage<Json::type_error>(HasSubstr("305")));
  EXPECT_THAT(registering("A", R"({"body":{"TriggerSampling":{"SamplingInterval":"fast"}}})"),
              ThrowsMessage<Json::type_error>(EndsWith("type must be number, but is string")));
  // Names and settings are checked before the hooks run, so the provider never saw the refused
  // calls.
  EXPECT_EQ(provider.delegate->hooks.Size(), 0u);

  // Both texts pass the first checks and reach the hooks, but contain no TriggerSampling. The text
  // null is replaced by default settings, while an empty object gets a null body.
  for (const char* settings : {"null", "{}"}) {
    EXPECT_THAT(registering("A", settings),
                Fails<InvalidArgumentException>(
                    400,
                    "Invalid event settings for generic event A.   Only TriggerSampling is "
                    "supported for generic events handled by the framework."));
  }
  // The provider had already prepared the event when it was refused, so it can still be
  // unregistered. One release answers both attempts.
  provider->UnregisterEvent("A");
  EXPECT_THAT(
      provider.delegate->hooks.Entries(),
      ElementsAre("prepare A", R"({"body":{},"schema_revision":1,"schema_type":"event_settings"})",
                  "prepare A", R"({"body":null})", "release A"));
}

TEST_F(Events, TheFirstComesAtOnceAndAStopDoesNotWaitOutTheInterval) {
  provider.delegate->onSample = [&](const std::string&) {
    provider.delegate->PublishData({{"A", 12.5}});
  };
  Subscribe(*provider, "A", kHour);
  // With an interval of an hour, this can only be the sample taken at the start.
  ASSERT_TRUE(host.samples.WaitFor(1));
  Subscribe(*provider, "B", kHour);
  ASSERT_TRUE(host.samples.WaitFor(2));
  provider->UnregisterEvent("A");

  const auto samples = host.samples.Entries();
  ASSERT_EQ(samples.size(), 2u);
  const auto time = Json::parse(samples[0])["A"]["CurrentTime"].get<std::int64_t>();
  // CurrentTime is in milliseconds and std::time in seconds, hence the division.
  EXPECT_NEAR(time / 1000, std::time(nullptr), 60);
  EXPECT_EQ(samples[0], R"({"A":{"CurrentTime":)" + std::to_string(time) +
                            R"(,"CurrentValue":12.5,"TriggerType":"Sampling"}})");
  // No data was published under B, so its value is null, but the event is still sent.
  EXPECT_THAT(samples[1], HasSubstr(R"("CurrentValue":null)"));
}

TEST_F(Events, ASamplerUsesTheClampedIntervalAndIsReplacedByTheNextRegistration) {
  const auto start = std::chrono::steady_clock::now();
  Subscribe(*provider, "Tree", 1);
  ASSERT_TRUE(host.samples.WaitFor(2));
  // The requested 1 ms is raised to the default minimum of 1000, so the second sample comes at
  // least a second after the first.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
  provider->UnregisterEvent("Tree");

  Subscribe(*provider, "A", kHour);
  // The new registration ends the hour-long wait and takes over with no interval. A single stop
  // must then be enough, which the silence at the end confirms.
  Subscribe(*provider, "A", 0);
  ASSERT_TRUE(host.samples.WaitFor(20));
  provider->UnregisterEvent("A");
  ExpectSilence();
}

TEST_F(Events, AFailingCycleIsSkippedButItsIntervalIsKept) {
  provider.delegate->onSample = [&](const std::string&) {
    const int cycle = provider.delegate->sampleCount;
    if (cycle == 1) throw YzoException("no counters", 1);
    // Cycle 1 throws and cycle 2 holds a text that cannot be written as JSON, so cycle 3 sends the
    // first event.
    provider.delegate->PublishData({{"A", cycle == 2 ? Json("not UTF-8: \xff") : Json(cycle)}});
  };
  host.onSample = [](const std::string&) { throw 1; };
  const auto start = std::chrono::steady_clock::now();
  Subscribe(*provider, "A", 100);
  ASSERT_TRUE(host.samples.WaitFor(2));
  // The two events come from cycles 3 and 4. Three intervals of 100 ms lie before cycle 4, and
  // failed cycles have to wait theirs out as well.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * 100ms);
  EXPECT_THAT(host.samples.Entries()[0], HasSubstr(R"("CurrentValue":3)"));
}

TEST_F(Events, ASamplerThatStopsItselfGetsASystemErrorAndEnds) {
  host.onSample = [&](const std::string&) {
    try {
      provider->UnregisterEvent("A");
    } catch (const std::system_error& error) {
      // The callback runs on the sampler's own thread, and a thread that joined itself would wait
      // forever.
      EXPECT_EQ(error.code(), std::errc::resource_deadlock_would_occur);
      steps.Add();
    }
  };
  Subscribe(*provider, "A", 0);
  ASSERT_TRUE(steps.WaitFor(1));
  // The refused call still has an effect: the sampler ends, although its interval is 0. The event
  // can then be registered anew.
  ExpectSilence();
  Subscribe(*provider, "A", 0);
  EXPECT_TRUE(steps.WaitFor(2));
}

TEST_F(Events, ACallbackMayRegisterWhileItsSamplerIsBeingStopped) {
  host.onSample = [&](const std::string& event) {
    if (!IsEvent(event, "A")) return;
    // The first two entries come from registering A, and the third is the release with which its
    // stop begins.
    ASSERT_TRUE(provider.delegate->hooks.WaitFor(3));  // the stop has begun
    std::this_thread::sleep_for(50ms);                 // and has come to wait for this thread
    // Were the stop to hold the provider's lock while waiting for this callback, both threads
    // would block here for good.
    Subscribe(*provider, "B", kHour);
    provider->UnregisterEvent("B");
    steps.Add();
  };
  Subscribe(*provider, "A", kHour);
  ASSERT_TRUE(host.samples.WaitFor(1));
  provider->UnregisterEvent("A");
  // No waiting is needed: unregistering returned after the callback had finished.
  EXPECT_EQ(steps.Size(), 1u);
}

TEST_F(Events, OfTwoCallbacksThatStopEachOtherOneIsRefused) {
  const TestProvider other = Create();
  host.onSample = [&](const std::string& event) {
    // Both callbacks have to be running before either stops the other. The stops would then wait
    // for each other, even though the samplers belong to different providers.
    ASSERT_TRUE(host.samples.WaitFor(2));
    try {
      IsEvent(event, "A") ? other->UnregisterEvent("B") : provider->UnregisterEvent("A");
      steps.Add("stopped");
    } catch (const std::system_error&) {
      steps.Add("refused");
    }
  };
  Subscribe(*provider, "A", 0);
  Subscribe(*other, "B", 0);
  ASSERT_TRUE(steps.WaitFor(2));
  // The refusal comes first, because the other stop cannot finish until the refused callback has
  // returned and its sampler has ended.
  EXPECT_THAT(steps.Entries(), ElementsAre("refused", "stopped"));
  ExpectSilence();
}

TEST_F(Events, SamplersEndBeforeTheDerivedProviderGoes) {
  // Runs while the delegate is being destroyed. A sampler still active at this point would call
  // into an object that is partly gone.
  provider.delegate->onDestroy = [&] { ExpectSilence(); };
  Subscribe(*provider, "A", 0);
  Subscribe(*provider, "B", 0);
  ASSERT_TRUE(host.samples.WaitFor(4));
  provider.ref.reset();
}

TEST(LastRelease, MayComeFromInsideAnEvent) {
  // The sampler outlives its provider and may outlive this test, so all it uses is static.
  static TestHost lastingHost;
  static Journal progress;
  static IProvider* held;
  TestProvider doomed(lastingHost);
  doomed.delegate->onDestroy = [] { progress.Add("destroyed"); };
  held = doomed.ref.release();
  lastingHost.onSample = [](const std::string& event) {
    // The wait keeps the release from overtaking the Subscribe calls below, which still use the
    // provider. Release returns 0 after the destruction, which therefore happens on the sampler's
    // own thread.
    if (IsEvent(event, "A") && progress.WaitFor(1)) progress.Add(std::to_string(held->Release()));
  };
  Subscribe(*held, "B", kHour);
  Subscribe(*held, "A", kHour);
  progress.Add("subscribed");
  ASSERT_TRUE(progress.WaitFor(3));
  // The order proves that the provider was destroyed inside Release and not at some later point.
  EXPECT_THAT(progress.Entries(), ElementsAre("subscribed", "destroyed", "0"));
}

TEST_F(Events, SurviveReadersRegistrationsAndCallbacksFromManyThreads) {
  provider.delegate->onSample = [&](const std::string&) {
    const int count = provider.delegate->sampleCount;
    provider.delegate->PublishData({{"A", count}, {"B", count}});
  };
  const auto read = [&] {
    const Json data = Json::parse(provider->GetValue(""));
    // Both values are published together, so a reader that sees them differ has caught an update
    // half done.
    EXPECT_EQ(data["A"], data["B"]);
    provider->GetChildren("");
  };
  host.onSample = [&](const std::string& event) {
    read();
    // The callbacks work against each other on purpose: an event A starts B, and an event B stops
    // A while other threads register both.
    if (IsEvent(event, "B")) return provider->UnregisterEvent("A");
    Subscribe(*provider, "B", 1);
  };

  std::vector<std::future<void>> threads;
  // Several threads share a name, so that starts of the same event overlap.
  for (const char* name : {"A", "A", "A", "B", "B"}) {
    threads.push_back(std::async(std::launch::async, [&, name] {
      for (int round = 0; round < 100; ++round) {
        Subscribe(*provider, name, round % 2);
        read();
        if (round % 3 == 0) provider->UnregisterEvent(name);
      }
    }));
  }
  // get passes on an exception thrown in the thread, which would otherwise be lost.
  for (auto& thread : threads) thread.get();

  // One stop per event ends it all only if no start left a second sampler behind.
  provider->UnregisterEvent("A");
  // B has to be stopped second, because a callback for A may start it again; with A gone, nothing
  // does.
  provider->UnregisterEvent("B");
  EXPECT_GT(host.samples.Size(), 0u);
  ExpectSilence();
}

}  // namespace
}  // namespace Yzo
