#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "IFramework.h"
#include "IProvider.h"
#include "Json.h"

namespace Yzo {

class Sampler;

using SchemaTexts = std::map<MessageKind, std::string>;

// The base of every provider: its schemas, capabilities, configuration and data document, and the
// samplers of its generic events (the DATA properties that its EVENT schema does not declare).
// Only the data document and the samplers change after construction.
class ProviderDelegate {
 public:
  // Announces each supplied schema to the host, which must outlive this object.
  ProviderDelegate(IFramework* host, const SchemaTexts& schemaTexts, const std::string& config,
                   const std::string& capabilitiesText);
  virtual ~ProviderDelegate();

  // The provider's hooks, called on any thread with no lock of this class held.
  virtual void PassThrough(void* argument);
  virtual void SampleProperty(const std::string& name);
  virtual void SetValue(const std::string& path, const char* value);
  virtual void SetValue(const std::string& path, const std::string& value);
  virtual void SetValue(const std::string& path, double value);
  virtual void SetValue(const std::string& path, std::int64_t value);
  virtual void SetValue(const std::string& path, bool value);
  virtual std::string ExecuteCommand(const std::string& path, const std::string& command);
  virtual void PrepareEvent(const std::string& name);
  virtual void ConfigureEvent(const std::string& name, const std::string& settings);
  virtual void ReleaseEvent(const std::string& name);

  virtual void RegisterEvent(const std::string& name, const std::string& settingsText);
  virtual void UnregisterEvent(const std::string& name);

  IFramework* GetFramework() const { return framework; }
  const Json& GetInstanceConfig() const { return instanceConfig; }

  // Null for a kind without a schema.
  const Json& GetSchema(MessageKind kind) const;

  // The data document as it was last published.
  Json CopyData() const;

  // Stops every sampler for good. The owner calls this before it deletes the provider, because
  // samplers use the derived class's members, which go before this class's destructor runs.
  void StopAllSampling() noexcept;

 protected:
  // The document itself, unguarded: for a constructor, while no other thread knows the object.
  Json& GetData() { return data; }

  // Replaces the document in one step. A provider works on a copy and publishes it when it is
  // whole, so readers neither see half a sample nor wait for one.
  void PublishData(Json document);

 private:
  void CheckCapabilities();
  void CheckInit();
  void UpdateSchema(MessageKind kind, const std::string& text);
  static std::pair<Json, std::vector<std::string>> BuildGenericEvents(const Json& dataSchema,
                                                                      const Json& eventSchema);
  static Json FillCapabilities(const Json& eventSchema, const Json& capabilities);
  static std::vector<std::string> GetSchemaPropertyNames(const Json& schema);
  static std::map<std::string, Json> GetSchemaProperties(const Json& schema);

  static Json ClampEventSettings(const std::string& name, const Json& body,
                                 const Json& capabilities);
  bool IsGenericEvent(const std::string& name) const;

  void StartSampling(const std::string& name, std::int32_t intervalMs);
  void StopSampling(const std::string& name);
  static void SamplingThread(ProviderDelegate* delegate, const std::string& name,
                             std::int32_t intervalMs, Sampler& sampler);
  std::string BuildSamplingEvent(const std::string& name) const;

  IFramework* const framework;
  mutable std::mutex dataMutex;
  Json data;  // guarded by dataMutex
  Json instanceConfig;
  Json capabilities;
  const std::map<std::int32_t, std::string> nodeStatusNames = {
      {0, "Unknown"}, {1, "NotReady"}, {2, "Ready"}};
  // Never held while waiting for a sampler, whose callback may need it.
  std::mutex threadsMutex;
  std::map<MessageKind, Json> schemas;
  std::vector<std::string> genericEvents;
  std::map<std::string, std::shared_ptr<Sampler>> samplingThreads;  // guarded by threadsMutex
  bool samplingClosed = false;                                      // guarded by threadsMutex
};

}  // namespace Yzo
