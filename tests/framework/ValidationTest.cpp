#include "BuiltInSchemas.h"
#include "JsonValidator.h"
#include "TestHost.h"

namespace Yzo {
namespace {

using namespace testing;

const std::string kFailed = "Failed to validate against JSON schema: ";

auto Validating(const std::string& type, int revision, const std::string& body) {
  const Json document = {
      {"schema_type", type}, {"schema_revision", revision}, {"body", Json::parse(body)}};
  return [=] { JsonValidator().ValidateDocument(document); };
}

auto Checking(const char* schema, const Json& instance) {
  return [=] { ValidateAgainstSchema(Json::parse(schema), instance); };
}

std::string Manifest(const std::string& members) {
  return R"({"P":{"unique_id":"x",)" + members + "}}";
}

TEST(Validation, EachRegisteredTypeTellsGoodBodiesFromBad) {
  const struct {
    const char* type;
    int revision;
    std::string good;
    std::vector<std::string> bad;
  } cases[] = {
      {"provider_manifest",
       5,
       Manifest(R"("version":"65535.0.1","attach":[{"location":"L","name":"N"}])"),
       {Manifest(R"("version":"01")"), Manifest(R"("version":"1.2.3.4")"),
        Manifest(R"("version":"65536")"), Manifest(R"("version":5)"),
        Manifest(R"("version":"1","attach":[{"location":"L","instance":"N"}])"),
        R"({"provider":{"version":"1"}})"}},
      {"platform_config",
       4,
       R"({"modules":[],"namespace":{"class":"C","name":"N","children":[]}})",
       {R"({"modules":[],"namespace":{}})",
        R"({"modules":[],"namespace":{"class":"C","name":"N","children":
            [{"class":"C","name":"N","children":[{"name":"N"}]}]}})"}},
      {"provider_config", 1, R"({"init":{}})", {R"({"local_providers":[1]})", "{}"}},
      {"provider_catalog", 1, R"({"provider_packages":["a"]})", {R"({"other":1})"}},
      {"module_properties",
       1,
       SchemaRegistry.at("module_properties").at(1)["examples"][0].dump(),
       {R"({"filename":"a"})"}},
      {"get_properties", 1, R"({"properties_type":["catalog"]})", {R"({"properties_type":["x"]})"}},
      {"provider_capabilities",
       1,
       R"({"PropertyCapabilities":{"A":{},"B":{"UpperThresholdMin":null}}})",
       {R"({"PropertyCapabilities":{"A":{"SamplingIntervalMin":1000.5}}})",
        R"({"PropertyCapabilities":{"A":{"Roles":"Public"}}})"}},
      {"event_settings",
       1,
       R"({"TriggerThreshold":{"SamplingInterval":5,"LowerThreshold":0.5}})",
       {R"({"TriggerThreshold":{"SamplingInterval":5}})",
        R"({"TriggerSampling":{"SamplingInterval":"5"}})"}},
      {"framework_event_settings",
       1,
       R"({"NodeStatusEventPaths":["a"]})",
       {R"({"NodeStatusEventPaths":[]})"}},
  };
  for (const auto& c : cases) {
    EXPECT_NO_THROW(Validating(c.type, c.revision, c.good)()) << c.type;
    for (const std::string& body : c.bad) {
      EXPECT_THAT(Validating(c.type, c.revision, body),
                  Fails<JsonException>(600, StartsWith(kFailed + "At ")))
          << body;
    }
  }
}

TEST(Validation, TheEnvelopeIsCheckedBeforeTypeAndRevision) {
  EXPECT_THAT(Validating("Provider_manifest", 5, R"({"a":1})"),
              Fails<JsonException>(
                  600, "Invalid JSON schema: Provider_manifest schema_type is missing or invalid"));
  EXPECT_THAT(
      Validating("provider_manifest", 4, R"({"a":1})"),
      Fails<JsonException>(
          600, "Invalid JSON schema: provider_manifest schema_revision is missing  or invalid"));
  for (const char* text :
       {"[]", R"({"schema_revision":1,"body":{"a":1}})",
        R"({"schema_type":"x","schema_revision":1,"body":{"a":1},"comment":""})"}) {
    EXPECT_THAT([&] { JsonValidator().ValidateDocument(Json::parse(text)); },
                Fails<JsonException>(600, StartsWith(kFailed)));
  }
}

TEST(Validation, AViolationNamesPlaceAndValue) {
  const char* schema = R"({"additionalProperties":{"items":{"type":"number"}}})";
  EXPECT_THAT(Checking(schema, Json::parse(R"({"a/[b]":[1,"x",null]})")),
              ThrowsMessage<std::invalid_argument>(
                  AllOf(StartsWith(R"(At /a~1[b]/1 of "x" - )"), EndsWith(".\n"))));
  EXPECT_THAT(Checking("false", 1),
              ThrowsMessage<std::invalid_argument>(StartsWith("At  of 1 - ")));
  EXPECT_THAT(Checking(R"({"type":"null"})", "not UTF-8: \xff"), Throws<std::invalid_argument>());
}

TEST(Validation, AnUnusableSchemaIsRefusedWhateverTheInstance) {
  for (const char* schema : {
           "null",
           R"({"type":"nothing"})",
           R"({"pattern":"("})",
           R"({"$ref":"other.json"})",
           R"({"properties":{"a":{"$ref":"other.json#/a"}}})",
           R"({"$ref":"#/missing"})",
           R"({"$ref":"#/examples/0","examples":[{"$ref":"other.json"}]})",
           R"({"$ref":"#"})",
           R"({"allOf":[{"$ref":"#"}]})",
           R"({"items":{"type":["string","null"],"format":"date"}})",
           R"({"format":"email"})",
           R"({"multipleOf":0})",
       }) {
    EXPECT_THAT(Checking(schema, "text"),
                ThrowsMessage<std::invalid_argument>(StartsWith("Unusable schema")))
        << schema;
  }
  for (const char* schema : {
           R"({"properties":{"format":{},"time":{"type":"integer","format":"time-stamp"}}})",
           R"({"examples":[{"$ref":"other.json","format":"date"}],"contentEncoding":"base64"})",
       }) {
    EXPECT_NO_THROW(Checking(schema, "text")()) << schema;
  }
}

}  // namespace
}  // namespace Yzo
