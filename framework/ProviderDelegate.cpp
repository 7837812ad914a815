#include "ProviderDelegate.h"

#include "BuiltInSchemas.h"
#include "JsonValidator.h"

namespace Yzo {
namespace {

constexpr char DefaultCapabilities[] = R"({
  "schema_type": "provider_capabilities",
  "schema_revision": 1,
  "body": {"PropertyCapabilities": {}}
})";

constexpr char SamplingEventSchema[] = R"({
  "type": "object",
  "properties": {
    "TriggerType": {"type": "string", "enum": ["Sampling"]},
    "CurrentValue": {},
    "CurrentTime": {"type": "integer", "format": "time-stamp"}
  },
  "required": ["TriggerType", "CurrentValue"],
  "additionalProperties": false
})";

Json DefaultPropertyCapabilities() {
  return {
      {"SamplingIntervalMin", 1000},
      {"SamplingIntervalMax", nullptr},
      {"UpperThresholdMin", nullptr},
      {"UpperThresholdMax", nullptr},
      {"LowerThresholdMin", nullptr},
      {"LowerThresholdMax", nullptr},
      {"RelativeThresholdMin", nullptr},
      {"RelativeThresholdMax", nullptr},
      {"Roles", Json::array({"Public", "Elevated"})},
  };
}

std::string KindName(MessageKind kind) {
  const auto name = MessageKindNames.find(kind);
  return name == MessageKindNames.end() ? "NONE" : name->second;
}

[[noreturn]] void Refuse(const std::string& path, const char* method) {
  throw ProviderException("Unsupported method by provider: " + path + " :: " + method,
                          kProviderError);
}

}  // namespace

ProviderDelegate::ProviderDelegate(IFramework* host, const SchemaTexts& schemaTexts,
                                   const std::string& config, const std::string& capabilitiesText)
    : framework(host),
      instanceConfig(ParseHostText(config)),
      capabilities(Json::parse(capabilitiesText)) {
  if (!framework) throw ProviderException("Framework pointer is null", kProviderError);

  if (capabilities.empty()) capabilities = Json::parse(DefaultCapabilities);
  CheckCapabilities();

  for (const auto& [kind, text] : schemaTexts) UpdateSchema(kind, text);
  for (const auto& [kind, name] : MessageKindNames) schemas.try_emplace(kind, DefaultMessageSchema);

  if (!instanceConfig.contains("init")) instanceConfig["init"] = Json::object();
  CheckInit();
}

ProviderDelegate::~ProviderDelegate() { StopAllSampling(); }

void ProviderDelegate::CheckCapabilities() {
  try {
    JsonValidator().ValidateDocument(capabilities);
  } catch (const JsonException& error) {
    throw ValidationFailure("Provider capabilities for " + framework->GetInstanceName() + " : " +
                            error.what());
  }
}

void ProviderDelegate::CheckInit() {
  try {
    ValidateAgainstSchema(GetSchema(INIT), instanceConfig.at("init"));
  } catch (const std::invalid_argument& error) {
    throw ValidationFailure("Provider init for " + framework->GetInstanceName() + " : " +
                            error.what());
  }
}

void ProviderDelegate::UpdateSchema(MessageKind kind, const std::string& text) {
  try {
    schemas[kind] = Json::parse(text);
    if (kind == DATA || kind == EVENT) {
      std::tie(schemas[EVENT], genericEvents) = BuildGenericEvents(schemas[DATA], schemas[EVENT]);
      capabilities = FillCapabilities(schemas[EVENT], capabilities);
    }
  } catch (const Json::exception& error) {
    throw InvalidArgumentException("Invalid schema  : " + KindName(kind) +
                                       " : when updating schema for provider " +
                                       framework->GetInstanceName() + " : " + error.what(),
                                   kInvalidArgumentError);
  }

  Json event;
  event["NamespaceChanged"]["ProviderSchemaChanged"] = {{"instance", framework->GetInstanceName()},
                                                        {"schema_type", KindName(kind)}};
  framework->RaiseEvent(event.dump(), kNoticeFlag);
}

std::pair<Json, std::vector<std::string>> ProviderDelegate::BuildGenericEvents(
    const Json& dataSchema, const Json& eventSchema) {
  const auto declared = GetSchemaProperties(eventSchema);
  Json completed = eventSchema;
  std::vector<std::string> added;
  for (const auto& [name, valueSchema] : GetSchemaProperties(dataSchema)) {
    if (declared.contains(name)) continue;
    Json& event = completed["properties"][name] = Json::parse(SamplingEventSchema);
    event["properties"]["CurrentValue"] = valueSchema;
    added.push_back(name);
  }
  return {std::move(completed), std::move(added)};
}

Json ProviderDelegate::FillCapabilities(const Json& eventSchema, const Json& capabilities) {
  const Json defaults = DefaultPropertyCapabilities();
  Json filled = capabilities;
  for (const std::string& name : GetSchemaPropertyNames(eventSchema)) {
    Json& entry = filled["body"]["PropertyCapabilities"][name];
    for (const auto& [member, value] : defaults.items()) {
      if (!entry.contains(member)) entry[member] = value;
    }
  }
  return filled;
}

std::vector<std::string> ProviderDelegate::GetSchemaPropertyNames(const Json& schema) {
  std::vector<std::string> names;
  for (const auto& property : MemberOrNull(schema, "properties").items())
    names.push_back(property.key());
  return names;
}

std::map<std::string, Json> ProviderDelegate::GetSchemaProperties(const Json& schema) {
  std::map<std::string, Json> properties;
  for (const auto& [name, value] : MemberOrNull(schema, "properties").items())
    properties.emplace(name, value);
  return properties;
}

const Json& ProviderDelegate::GetSchema(MessageKind kind) const {
  static const Json none;
  const auto schema = schemas.find(kind);
  return schema == schemas.end() ? none : schema->second;
}

Json ProviderDelegate::CopyData() const {
  const std::lock_guard lock(dataMutex);
  return data;
}

void ProviderDelegate::PublishData(Json document) {
  const std::lock_guard lock(dataMutex);
  data.swap(document);
}

void ProviderDelegate::PassThrough(void*) {}
void ProviderDelegate::SampleProperty(const std::string&) {}
void ProviderDelegate::PrepareEvent(const std::string&) {}
void ProviderDelegate::ConfigureEvent(const std::string&, const std::string&) {}
void ProviderDelegate::ReleaseEvent(const std::string&) {}

void ProviderDelegate::SetValue(const std::string& path, const char*) { Refuse(path, "SetValue"); }
void ProviderDelegate::SetValue(const std::string& path, const std::string&) {
  Refuse(path, "SetValue");
}
void ProviderDelegate::SetValue(const std::string& path, double) { Refuse(path, "SetValue"); }
void ProviderDelegate::SetValue(const std::string& path, std::int64_t) { Refuse(path, "SetValue"); }
void ProviderDelegate::SetValue(const std::string& path, bool) { Refuse(path, "SetValue"); }

std::string ProviderDelegate::ExecuteCommand(const std::string& path, const std::string&) {
  Refuse(path, "ExecuteCommand");
}

}  // namespace Yzo
