#pragma once

#include <cstdint>
#include <string>

namespace Yzo {

enum MessageKind : std::int32_t { DATA = 1, EVENT = 2, COMMAND = 3, RESULT = 4, INIT = 5 };

// The statuses of the calls that copy a text into the host's buffer.
inline constexpr std::int32_t kCopied = 0;
inline constexpr std::int32_t kNoBuffer = 2;
inline constexpr std::int32_t kBufferTooSmall = 3;

// One provider instance. Any operation may be called from any thread, also at the same time, while
// the caller holds a reference. Arguments are read during the call only; results are the caller's.
// Failures are exceptions (YzoExceptions.h) and leave the provider usable.
//
// A path names a node of the data document by member names and array indexes joined with dots,
// such as "DGFX.0.Name"; the empty path is the whole document. The node must exist when the call
// begins, or the call fails with InvalidArgumentException.
class IProvider {
 public:
  // Both return the new count, which is 0 after creation. The Release that returns 0 waits for the
  // provider's events under way on other threads and destroys it; no other call may overlap it.
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

  // The "module_properties" document, indented.
  virtual std::string GetModuleProperties(const std::string& unused) = 0;

  // Takes a fresh sample, checks it against the DATA schema and returns the node as JSON text.
  // Blocks for as long as the sample takes.
  virtual std::string GetValue(const std::string& path) = 0;

  // The schema of one kind, or "null". The path must be empty.
  virtual std::string GetSchema(const std::string& path, MessageKind kind) = 0;

  // An array of {"member":"JSON type"} for an object with members, else "null". Does not sample.
  virtual std::string GetChildren(const std::string& path) = 0;

  // Checks the command and its result against the COMMAND and RESULT schemas.
  virtual std::string ExecuteCommand(const std::string& path, const std::string& command) = 0;

  // The changed document must pass the DATA schema. The path must not be empty, nor `value` null.
  virtual void SetValue(const std::string& path, const char* value) = 0;
  virtual void SetValue(const std::string& path, const std::string& value) = 0;
  virtual void SetValue(const std::string& path, double value) = 0;
  virtual void SetValue(const std::string& path, std::int64_t value) = 0;
  virtual void SetValue(const std::string& path, bool value) = 0;

  // Starts an event of the EVENT schema, or restarts it with new settings, such as
  //   {"body":{"TriggerSampling":{"SamplingInterval":1000}}}
  // The first sampling event is raised at once, possibly before this call returns.
  virtual void RegisterEvent(const std::string& name, const void* unused1, const void* unused2,
                             const std::string& settings) = 0;

  // Stops an event and waits for a RaiseEvent of it that is under way, so none follows the return.
  // Do not hold a lock that RaiseEvent needs. Where the wait could never end (inside that very
  // RaiseEvent, or inside one that it is waiting for) the event is stopped all the same and the
  // call throws std::system_error. A restart by RegisterEvent begins with this stop.
  virtual void UnregisterEvent(const std::string& name) = 0;

  // Hands `argument`, which stays the host's, to the provider unchecked.
  virtual void PassThrough(void* argument) = 0;

 protected:
  ~IProvider() = default;
};

// Every provider of this module can be cast to this with static_cast.
//
// Each call runs its text operation anew and copies the result into the host's buffer. `size` must
// point to the buffer's capacity, and receives the length of the text plus one for kCopied and
// kBufferTooSmall. A null buffer gives kNoBuffer without running the operation. An exception
// leaves buffer and size untouched.
class IProviderMarshaled : public IProvider {
 public:
  virtual std::int32_t GetModulePropertiesToBuffer(const std::string& unused, char* buffer,
                                                   std::uint32_t* size) = 0;
  virtual std::int32_t GetValueToBuffer(const std::string& path, char* buffer,
                                        std::uint32_t* size) = 0;
  virtual std::int32_t GetSchemaToBuffer(const std::string& path, MessageKind kind, char* buffer,
                                         std::uint32_t* size) = 0;
  virtual std::int32_t GetChildrenToBuffer(const std::string& path, char* buffer,
                                           std::uint32_t* size) = 0;
  virtual std::int32_t ExecuteCommandToBuffer(const std::string& path, const std::string& command,
                                              char* buffer, std::uint32_t* size) = 0;

 protected:
  ~IProviderMarshaled() = default;
};

}  // namespace Yzo
