#include <cmath>

#include "JsonValidator.h"
#include "ProvidersFixture.h"

namespace {

using namespace testing;
using namespace Yzo;

Json Gpu(Json name, Json threeD, Json copy, Json shared, Json decode, Json processing) {
  return {{"Name", name},
          {"3DEngineUsage", threeD},
          {"CopyEngineUsage", copy},
          {"SharedGPU", shared},
          {"VideoDecodeEngineUsage", decode},
          {"VideoProcessingEngineUsage", processing}};
}

const Json kNoGpu = Gpu({}, {}, {}, {}, {}, {});
const Json kIntegrated = Gpu("Olvex Graphics", 1, 2, 3, 4, 5);
const Json kDiscrete = Gpu("Olvex Korvel Discrete", 11, 12, 13, 14, 15);

TEST_F(Providers, TheManifestIsValidAndLaidOutWithTabs) {
  char text[4096];
  std::uint32_t size = sizeof text;
  ASSERT_EQ(api->GetManifest(text, &size), 0);
  EXPECT_NO_THROW(JsonValidator().ValidateDocument(Json::parse(text)));

  const auto manifest = nlohmann::ordered_json::parse(text);
  EXPECT_EQ(text, "\n" + manifest.dump(1, '\t') + "\n");
  std::vector<std::string> places, uniqueIds;
  for (const auto& [id, entry] : manifest["body"].items()) {
    places.push_back(id + " " + entry["attach"][0]["location"].get<std::string>());
    uniqueIds.push_back(entry["unique_id"]);
  }
  EXPECT_THAT(places, ElementsAre("Olvex.Yzo.SysPerf Platform.System.Performance",
                                  "Olvex.Yzo.IGfxPerf Platform.Graphics.IGfx.Performance",
                                  "Olvex.Yzo.DGfxPerf Platform.Graphics.DGfx.Performance",
                                  "Olvex.Yzo.NPUPerf Platform.NPU.Performance"));
  // Hosts may have stored these.
  EXPECT_THAT(
      uniqueIds,
      ElementsAre("013E4965-B525-4BB7-B99B-8F68844B8407", "EB9B52C6-8B33-42FC-A083-C59DEC0C5784",
                  "1AA43461-289E-4AF2-BCC1-7695B38DCFBE", "44464D17-483E-4E39-900C-DA035301D705"));
}

TEST_F(Providers, EachFigureComesFromItsOwnCounter) {
  EXPECT_EQ(
      Create("SysPerf")->GetValue(""),
      R"({"DiskActiveTime":[{"Instance":"0 C:","Value":1.0},{"Instance":"_Total","Value":2.0}],)"
      R"("DiskReadSpeed":[{"Instance":"0 C:","Value":3.0},{"Instance":"_Total","Value":4.0}],)"
      R"("DiskWriteSpeed":[{"Instance":"0 C:","Value":5.0},{"Instance":"_Total","Value":6.0}],)"
      R"("MemoryInUse":7.42,"MemoryUsage":41.0,"ProcessCount":80.0,"ThreadCount":900.0,)"
      R"("TotalBusyTime":3,"TotalIdleTime":97.5,"Uptime":3600.0})");
  EXPECT_EQ(Read(Create("IGfxPerf"), "IGFX"), Json::array({kIntegrated, kDiscrete}));
  EXPECT_EQ(Read(Create("DGfxPerf"), "DGFX"), Json::array({kNoGpu, kDiscrete}));
  EXPECT_EQ(
      Create("NPUPerf")->GetValue(""),
      R"({"NPU":[{"ComputeEngineUtilization":1.0,"CopyEngineUsage":2.0,"DedicatedMemoryUsage":3.0,)"
      R"("Name":"N","SharedMemoryUsage":4.0,"TotalMemoryCommitted":5.0}]})");
}

TEST_F(Providers, TheAdapterSchemasCarryTheirAnnotations) {
  const auto schemaOf = [&](const char* name) {
    return Json::parse(Create(name)->GetSchema("", DATA));
  };
  Json discrete = schemaOf("DGfxPerf");
  Json& members = discrete["properties"]["DGFX"]["properties"];
  EXPECT_EQ(members.size(), 6u);
  EXPECT_EQ(members["SharedGPU"].dump(),
            R"({"title":"SharedGPU","type":["number","null"],"units":"GB"})");
  members = nullptr;
  EXPECT_EQ(discrete, Json::parse(R"({
    "$schema":"http://json-schema.org/draft-07/schema#", "title":"VantryProvider DGfx Data Schema",
    "description":"VantryProvider DGfx  Config Schema", "type":"object", "additionalProperties":false,
    "required":["DGFX"], "properties":{"DGFX":{"title":"DGFX", "$id":"#/root/DGFX", "type":"array",
                                               "required":["Name"], "properties":null}}})"));
  EXPECT_FALSE(schemaOf("IGfxPerf")["properties"]["IGFX"].contains("$id"));
}

TEST_F(Providers, AFigureThatCannotBeReadIsNull) {
  const ProviderRef system = Create("SysPerf");
  Read(system);
  results.erase("Processor/% Idle Time/_Total");
  results["System/Threads/"].clear();
  fakeCounters.usedMemory.reset();
  const Json data = Read(system);
  for (const char* key : {"TotalIdleTime", "TotalBusyTime", "ThreadCount", "MemoryInUse"})
    EXPECT_TRUE(data.at(key).is_null()) << key;
  EXPECT_EQ(data["Uptime"], 3600);

  const ProviderRef graphics = Create("IGfxPerf");
  results["GPU GPU Adapter Memory/Shared Usage/*"][0].second = NAN;
  EXPECT_EQ(Read(graphics, "IGFX.0"), Gpu("Olvex Graphics", 1, 2, {}, 4, 5));
  EXPECT_THAT(graphics->GetChildren("IGFX.0"), HasSubstr(R"({"SharedGPU":"null"})"));

  results.erase("GPU GPU Adapter Memory/Shared Usage/*");
  EXPECT_EQ(Read(graphics, "IGFX"),
            Json::array({Gpu("Olvex Graphics", {}, {}, {}, 4, 5),
                         Gpu("Olvex Korvel Discrete", 11, 12, {}, 14, 15)}));
}

TEST_F(Providers, WhatHasGoneKeepsItsPathButNotItsFigures) {
  const ProviderRef system = Create("SysPerf"), graphics = Create("IGfxPerf");
  Read(system);
  Read(graphics);
  for (auto& [path, records] : results) records.resize(1);
  for (int sample = 0; sample < 2; ++sample) {
    EXPECT_EQ(system->GetValue("DiskReadSpeed"),
              R"([{"Instance":"0 C:","Value":3.0},{"Instance":null,"Value":null}])");
    EXPECT_EQ(Read(graphics, "IGFX"), Json::array({kIntegrated, kNoGpu}));
  }
}

TEST_F(Providers, AnElementThatChangesItsAdapterDuringASampleKeepsNoFigureOfTheOther) {
  const ProviderRef graphics = Create("IGfxPerf");
  Read(graphics);
  // One read misses the first GPU, which moves the second up.
  results["GPU GPU Engine/Utilization Percentage/*copy*"] = {{"Olvex Korvel Discrete", 12}};
  EXPECT_EQ(Read(graphics, "IGFX"),
            Json::array({Gpu("Olvex Graphics", {}, {}, 3, 4, 5),
                         Gpu("Olvex Korvel Discrete", 11, {}, 13, 14, 15)}));

  results["NPU GPU Process Memory/Total Committed/*"] = {{"Other", 9}};
  EXPECT_EQ(
      Create("NPUPerf")->GetValue("NPU.0"),
      R"({"ComputeEngineUtilization":null,"CopyEngineUsage":null,"DedicatedMemoryUsage":null,)"
      R"("Name":"Other","SharedMemoryUsage":null,"TotalMemoryCommitted":9.0})");
}

TEST_F(Providers, ADocumentThatCannotBeSerialisedGoesBackToItsSkeleton) {
  const std::pair<const char*, const char*> cases[] = {
      {"SysPerf", "PhysicalDisk/% Disk Time/*"},
      {"NPUPerf", "NPU GPU Process Memory/Total Committed/*"}};
  for (const auto& [name, path] : cases) {
    const ProviderRef provider = Create(name);
    const std::string skeleton = provider->GetChildren("");
    const Json good = Read(provider);

    results[path][0].first += '\xFF';
    EXPECT_THAT(Read(provider).flatten(), Each(Json()));
    EXPECT_EQ(provider->GetChildren(""), skeleton);
    results[path][0].first.pop_back();
    EXPECT_EQ(Read(provider), good);
  }
}

TEST_F(Providers, NoCommandOrChangeSucceeds) {
  const ProviderRef system = Create("SysPerf");
  EXPECT_THROW(system->ExecuteCommand("", "{}"), Json::parse_error);
  EXPECT_THROW(system->SetValue("Uptime", "text"), JsonException);
  EXPECT_THROW(system->SetValue("Uptime", 1.0), ProviderException);
}

}  // namespace
