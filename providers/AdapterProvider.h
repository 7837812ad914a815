#pragma once

#include "VantryProviderBase.h"

namespace Yzo {

// One member of an adapter's element, and the counter behind it.
struct AdapterFigure {
  std::string key;
  std::string units;
  CounterInfo info;
};

inline AdapterFigure EngineUsage(const char* key, const char* engineFilter) {
  return {key, "Percent", {engineFilter, "GPU Engine", "Utilization Percentage"}};
}

inline AdapterFigure MemoryUsage(const char* key, const char* object, const char* counter) {
  return {key, "GB", {"*", object, counter}};
}

// The common body of the graphics and NPU providers, whose document is one array of adapters.
class AdapterProvider : public VantryProviderBase {
 public:
  // Refreshes the whole document, whatever the name. Throws YzoException without a library.
  void SampleProperty(const std::string& name) override;

 protected:
  struct Description {
    std::string root;   // the document's one member
    std::string label;  // in the schema's title and description
    bool rootHasId;     // in the schema
    CounterCategory category;
    std::string adapterFilter;
    std::vector<AdapterFigure> figures;
  };

  // What all instances of one provider class share.
  struct ClassState {
    explicit ClassState(Description classDescription);

    const Description description;
    const SchemaTexts ProviderSchemas;
    std::mutex ProviderMutex;  // puts their samples in turn
  };

  AdapterProvider(IFramework* host, const std::string& config, ClassState& classState);

 private:
  static std::string BuildDataSchema(const Description& description);
  // Sets the members of element 0 to null; on a null document that makes the skeleton.
  void ResetData(Json& document) const;
  void BuildCounterMap();

  ClassState& shared;
  std::map<std::string, CounterInfo> CounterMap;
};

}  // namespace Yzo
