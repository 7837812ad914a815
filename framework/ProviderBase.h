#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "IProvider.h"
#include "ProviderDelegate.h"

namespace Yzo {

// What the host holds for a provider: the framework's rules around one delegate. The operations
// are documented in IProvider.h.
class ProviderBase : public IProviderMarshaled {
 public:
  // Has the host create the configuration's "children", and waits for all of them.
  explicit ProviderBase(std::unique_ptr<ProviderDelegate> provider);

  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  std::string GetModuleProperties(const std::string& unused) override;
  std::string GetValue(const std::string& path) override;
  std::string GetSchema(const std::string& path, MessageKind kind) override;
  std::string GetChildren(const std::string& path) override;
  std::string ExecuteCommand(const std::string& path, const std::string& command) override;
  void SetValue(const std::string& path, const char* value) override;
  void SetValue(const std::string& path, const std::string& value) override;
  void SetValue(const std::string& path, double value) override;
  void SetValue(const std::string& path, std::int64_t value) override;
  void SetValue(const std::string& path, bool value) override;
  void RegisterEvent(const std::string& name, const void* unused1, const void* unused2,
                     const std::string& settings) override;
  void UnregisterEvent(const std::string& name) override;
  void PassThrough(void* argument) override;

  std::int32_t GetModulePropertiesToBuffer(const std::string& unused, char* buffer,
                                           std::uint32_t* size) override;
  std::int32_t GetValueToBuffer(const std::string& path, char* buffer,
                                std::uint32_t* size) override;
  std::int32_t GetSchemaToBuffer(const std::string& path, MessageKind kind, char* buffer,
                                 std::uint32_t* size) override;
  std::int32_t GetChildrenToBuffer(const std::string& path, char* buffer,
                                   std::uint32_t* size) override;
  std::int32_t ExecuteCommandToBuffer(const std::string& path, const std::string& command,
                                      char* buffer, std::uint32_t* size) override;

  virtual ~ProviderBase();

 private:
  struct ChildTask {
    const ProviderBase* parent;
    std::string nodeClass;
    std::string name;
    Json entry;
  };

  void CreateChildNodes() const;
  static void CreateChildNode(const ChildTask& task);

  template <class Value>
  void ChangeValue(const std::string& path, const Value& value);

  static Json ResolvePath(const std::string& path, const Json& root);
  bool IsEventKnown(const std::string& name) const;
  void ValidateMessage(MessageKind kind, const Json& message) const;
  void ParseAndValidateMessage(MessageKind kind, const std::string& text) const;

  const std::unique_ptr<ProviderDelegate> delegate;
  std::atomic<std::uint32_t> refCount = 0;
};

// Cuts at every dot. A trailing dot adds no token.
std::vector<std::string> SplitPath(const std::string& path);

// The caller-buffer protocol of IProviderMarshaled around a text operation.
std::int32_t MarshalString(const std::function<std::string()>& operation, char* buffer,
                           std::uint32_t* size);

// Does nothing without a framework.
void RaiseNodeException(IFramework* framework, std::string node, std::string message);

// Throws the exception being handled again, as the nearest class that a host knows.
[[noreturn]] void RethrowTranslated();

}  // namespace Yzo
