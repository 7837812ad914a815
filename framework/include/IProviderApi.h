// The module's exports and the object through which a host creates providers.
//
// Strings and exceptions cross this boundary, so host and module must be built with the same
// compiler and runtime. Before unloading the module, release every provider, destroy every API
// object and let go of every exception that the module threw.
#pragma once

#include <cstdint>
#include <string>

#include "IFramework.h"
#include "IProvider.h"
#include "YzoExceptions.h"

// Both operations may be called from any thread, also at the same time.
class IProviderApi {
 public:
  virtual ~IProviderApi() = default;

  // Copies the manifest into the host's buffer, whose capacity `size` points to. Returns kCopied
  // and leaves `size` alone, or returns kBufferTooSmall and stores the size needed. A null buffer
  // of capacity 0 asks for that size.
  virtual std::int32_t GetManifest(char* buffer, std::uint32_t* size) = 0;

  // Creates the provider with an id of the manifest from a JSON configuration such as "{}". It
  // comes with a count of 0, so call AddRef first; it may outlive this object. An unknown id or a
  // null framework gives FrameworkException.
  virtual Yzo::IProvider* CreateInstance(Yzo::IFramework* framework, const std::string& id,
                                         const std::string& config) = 0;
};

// Exported by these names, and callable from any thread.
extern "C" {

// A new object, which the host owns until it passes it to ProviderApiDestroy.
IProviderApi* ProviderApiCreate();

// Accepts null. Must not overlap another call on the same object.
void ProviderApiDestroy(IProviderApi* api);

std::int32_t ProviderApiRevision();

std::uint64_t GetDllBuildType();

// The SDK version in four 16-bit fields, the major version in the highest.
std::uint64_t GetDllVersion();

// The "module_properties" document in UTF-8. It is the module's and lasts until the module is
// unloaded. Throws YzoException when the module's path cannot be read.
const char* GetDllProperties();
}
