#include "TestDelegate.h"

namespace Yzo {
namespace {

using namespace testing;

const std::string kFailed = "Failed to validate against JSON schema: ";

class Provider : public Test {
 protected:
  Provider() {
    provider.delegate->PublishData(
        Json::parse(R"({"A":1,"Tree":{"":{"x":2},"a/b":3,"list":[4,{"n":"é"}],"none":{}}})"));
  }

  TestHost host;
  TestProvider<> provider{host};
};

TEST_F(Provider, IsDestroyedByItsLastRelease) {
  bool destroyed = false;
  provider.delegate->onDestroy = [&] { destroyed = true; };
  EXPECT_EQ(provider->AddRef(), 2u);
  EXPECT_EQ(provider->Release(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(provider.ref.release()->Release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST_F(Provider, ResolvesDottedPathsBeforeItSamples) {
  for (const std::string path :
       {"/A", "B", "A.x", "A..", ".", "Tree.list.2", "Tree.list.01", "Tree.list.-",
        "Tree.list.99999999999999999999", "Tree.a~b", "Tree.a/b"}) {
    EXPECT_THAT([&] { provider->GetValue(path); },
                Fails<InvalidArgumentException>(400, "Invalid path: " + path));
  }
  EXPECT_EQ(provider.delegate->sampleCount, 0);

  const std::pair<const char*, const char*> valid[] = {
      {"A", "1"},         {"A.", "1"},          {"Tree..x", "2"},
      {"Tree.a~1b", "3"}, {"Tree/list.0", "4"}, {"Tree.list.1", R"({"n":"é"})"}};
  for (const auto& [path, text] : valid) EXPECT_EQ(provider->GetValue(path), text) << path;
}

TEST_F(Provider, ReturnsTheFreshSampleOnlyIfAllOfItPassesTheSchema) {
  Json next = {{"A", 1}, {"B", "wrong"}};
  provider.delegate->onSample = [&](const std::string&) { provider.delegate->PublishData(next); };
  EXPECT_THAT([&] { provider->GetValue("A"); },
              Fails<JsonException>(600, StartsWith(kFailed + R"(data: At /B of "wrong")")));
  next = {{"A", 2.5}};
  EXPECT_EQ(provider->GetValue(""), R"({"A":2.5})");
  next = Json::array();
  EXPECT_EQ(provider->GetValue(""), "[]");
}

TEST_F(Provider, DescribesItselfWithoutSampling) {
  EXPECT_EQ(provider->GetChildren(""), R"([{"A":"number"},{"Tree":"object"}])");
  for (const char* path : {"A", "Tree.list", "Tree.none"})
    EXPECT_EQ(provider->GetChildren(path), "null");
  EXPECT_EQ(provider->GetSchema("", DATA), Json::parse(kDataSchema).dump());
  EXPECT_EQ(provider->GetSchema("", MessageKind(9)), "null");
  EXPECT_THAT([&] { provider->GetSchema("A", DATA); },
              Fails<ProviderException>(50000, "Unknown path: A"));
  EXPECT_THAT(provider->GetModuleProperties(""),
              StartsWith("{\n    \"body\": {\n        \"filename\": "));
  EXPECT_EQ(provider.delegate->sampleCount, 0);
}

TEST_F(Provider, RefusesChangesAndCommandsByDefault) {
  EXPECT_THAT([&] { provider->SetValue("", true); },
              Fails<InvalidArgumentException>(400, "Invalid path: <null>"));
  EXPECT_THAT([&] { provider->SetValue("B", 1.0); },
              Fails<InvalidArgumentException>(400, "Invalid path: B"));
  EXPECT_THAT([&] { provider->SetValue("A", "text"); },
              Fails<JsonException>(600, StartsWith(kFailed + "data: ")));

  const auto expectRefusal = [&](auto value) {
    EXPECT_THAT(
        [&] { provider->SetValue("Tree.none", value); },
        Fails<ProviderException>(50000, "Unsupported method by provider: Tree.none :: SetValue"));
  };
  expectRefusal("text");
  expectRefusal(std::string("text"));
  expectRefusal(1.5);
  expectRefusal(std::int64_t{1});
  expectRefusal(true);
  EXPECT_EQ(provider->GetValue("Tree.none"), "{}");

  EXPECT_THAT([&] { provider->ExecuteCommand("B", "{"); }, Throws<InvalidArgumentException>());
  EXPECT_THAT([&] { provider->ExecuteCommand("A", "{"); }, Throws<Json::parse_error>());
  EXPECT_THAT([&] { provider->ExecuteCommand("A", R"({"a":1})"); },
              Fails<JsonException>(600, StartsWith(kFailed + "command: ")));
  EXPECT_THAT(
      [&] { provider->ExecuteCommand("A", "{}"); },
      Fails<ProviderException>(50000, "Unsupported method by provider: A :: ExecuteCommand"));
}

TEST_F(Provider, ChecksWhatADelegateMakesOfChangesAndCommands) {
  struct Obliging : TestDelegate {
    using TestDelegate::TestDelegate;
    void SetValue(const std::string& path, double value) override {
      PublishData({{path, value < 0 ? Json("negative") : Json(value)}});
    }
    std::string ExecuteCommand(const std::string&, const std::string& command) override {
      return command;
    }
  };
  const TestProvider<Obliging> obliging(host, {{DATA, kDataSchema}, {COMMAND, "{}"}});
  obliging.delegate->PublishData({{"A", 1}});

  obliging->SetValue("A", 2.5);
  EXPECT_EQ(obliging->GetValue("A"), "2.5");
  EXPECT_THAT([&] { obliging->SetValue("A", -1.0); },
              Fails<JsonException>(600, StartsWith(kFailed + "data: ")));
  EXPECT_THAT([&] { obliging->ExecuteCommand("", "[]"); },
              Fails<JsonException>(600, StartsWith(kFailed + "result: ")));

  char text[8] = {};
  std::uint32_t size = sizeof text;
  EXPECT_EQ(obliging->ExecuteCommandToBuffer("", "{ }", text, &size), 0);
  obliging->PassThrough(text);
  EXPECT_THAT(obliging.delegate->hooks.Entries(), ElementsAre("{ }"));
}

TEST_F(Provider, RefusesTextsThatNestDeepEnoughToOverflowTheStack) {
  const auto nested = [](int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  EXPECT_THROW(provider->ExecuteCommand("", nested(1000)), JsonException);
  const std::string abyss = nested(200'000);
  EXPECT_THROW(provider->ExecuteCommand("", abyss), Json::parse_error);
  EXPECT_THROW(provider->RegisterEvent("A", nullptr, nullptr, R"({"body":)" + abyss + "}"),
               Json::parse_error);
  EXPECT_THROW(TestProvider(host, {}, R"({"init":)" + abyss + "}"), Json::parse_error);
}

TEST_F(Provider, FollowsTheCallerBufferProtocol) {
  EXPECT_EQ(provider->GetValueToBuffer("/invalid", nullptr, nullptr), 2);

  char buffer[16] = "untouched";
  std::uint32_t size = sizeof buffer;
  EXPECT_THROW(provider->GetValueToBuffer("/invalid", buffer, &size), InvalidArgumentException);
  EXPECT_EQ(size, sizeof buffer);

  const std::tuple<std::uint32_t, int, const char*> cases[] = {
      {0, 3, "untouched"}, {2, 3, "untouched"}, {3, 0, "{}"}, {16, 0, "{}"}};
  for (const auto& [capacity, status, content] : cases) {
    EXPECT_EQ(provider->GetValueToBuffer("Tree.none", buffer, &(size = capacity)), status);
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(buffer, content);
  }
  EXPECT_EQ(provider.delegate->sampleCount, 4);
}

}  // namespace
}  // namespace Yzo
