#pragma once

#include <cstdint>
#include <string>

namespace Yzo {

// The flags of IFramework::RaiseEvent.
inline constexpr std::int32_t kNoticeFlag = 0;    // "NamespaceChanged", "NodeException"
inline constexpr std::int32_t kSamplingFlag = 1;  // "Sampling"

// The host's side. The host owns it and keeps it alive until every provider created with it has
// been released and every call into it has returned. The module holds none of its locks during
// these calls, and each string argument is valid for the call only.
class IFramework {
 public:
  // Delivers one event as compact JSON text.
  //
  // Notices come during CreateInstance, on its thread or on a child-creation thread; an exception
  // from the host then fails the creation.
  //
  // Sampling events come on one thread per registered event, so several at once. The host may call
  // any provider from here, Release included, but as anywhere else only while it holds a reference.
  // An exception loses only this event.
  virtual void RaiseEvent(const std::string& event, std::int32_t flag) = 0;

  // Creates the node for one entry of the configuration's "children". Called on worker threads,
  // several at once, while CreateInstance waits for them: it must not wait for that call.
  // LimitExceededException, or an exception from outside the family, fails the parent's creation.
  // Any other member of the family becomes a "NodeException" event.
  virtual void CreateNode(const std::string& nodeClass, const std::string& name,
                          const std::string& entry) = 0;

  // The name, in UTF-8, of the instance being created. Called on the thread of CreateInstance.
  virtual std::string GetInstanceName() = 0;

 protected:
  ~IFramework() = default;
};

}  // namespace Yzo
