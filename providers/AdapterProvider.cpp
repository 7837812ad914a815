#include "AdapterProvider.h"

#include "YzoExceptions.h"

namespace Yzo {

AdapterProvider::ClassState::ClassState(Description classDescription)
    : description(std::move(classDescription)),
      ProviderSchemas{{DATA, BuildDataSchema(description)}} {}

// The members are declared on the array itself, where they check nothing: hosts can rely on them as
// annotations, and on "Name" passing although it is declared as a number.
std::string AdapterProvider::BuildDataSchema(const Description& description) {
  Json root = {{"title", description.root}, {"type", "array"}, {"required", Json::array({"Name"})}};
  if (description.rootHasId) root["$id"] = "#/root/" + description.root;
  const auto declare = [&](const std::string& key, const std::string& units) {
    root["properties"][key] = {
        {"type", Json::array({"number", "null"})}, {"title", key}, {"units", units}};
  };
  declare("Name", "");
  for (const AdapterFigure& figure : description.figures) declare(figure.key, figure.units);

  const Json schema = {
      {"$schema", "http://json-schema.org/draft-07/schema#"},
      {"title", "VantryProvider " + description.label + " Data Schema"},
      {"description", "VantryProvider " + description.label + "  Config Schema"},
      {"type", "object"},
      {"properties", {{description.root, root}}},
      {"additionalProperties", false},
      {"required", Json::array({description.root})},
  };
  return schema.dump();
}

AdapterProvider::AdapterProvider(IFramework* host, const std::string& config,
                                 ClassState& classState)
    : VantryProviderBase(host, classState.ProviderSchemas, config), shared(classState) {
  const std::lock_guard lock(shared.ProviderMutex);
  ResetData(GetData());
  BuildCounterMap();
}

void AdapterProvider::BuildCounterMap() {
  for (const AdapterFigure& figure : shared.description.figures)
    CounterMap.emplace(figure.key, figure.info);
}

void AdapterProvider::ResetData(Json& document) const {
  Json& first = document[shared.description.root][0];
  first["Name"] = nullptr;
  for (const AdapterFigure& figure : shared.description.figures) first[figure.key] = nullptr;
}

void AdapterProvider::SampleProperty(const std::string&) {
  const std::lock_guard lock(shared.ProviderMutex);
  Json document = BeginSample();
  if (PerfCounterInitFailed || SharedPerfCounterRefCount == 0) {
    PublishData(std::move(document));
    throw YzoException(
        PerfCounterInitFailed ? "\n VantryProvider Initialise exception...\n" : kNoLibraryMessage,
        kGeneralError);
  }

  const Description& description = shared.description;
  for (const auto& [key, info] : CounterMap) {
    // Hosts can rely on a failed read also clearing what this sample has put into element 0.
    if (!ReadCounter(description.category, info, document, key, description.adapterFilter))
      ResetData(document);
    if (!IsSerialisable(document)) ResetData(document = nullptr);
  }
  PublishData(std::move(document));
}

}  // namespace Yzo
