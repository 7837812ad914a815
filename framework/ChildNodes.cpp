// ProviderBase: the child nodes of an instance configuration.
#include <future>

#include "ProviderBase.h"
#include "YzoExceptions.h"

namespace Yzo {
namespace {

// std::exception has no standard way to carry a text.
class PlainException : public std::exception {
 public:
  explicit PlainException(const char* message) : text(message) {}
  const char* what() const noexcept override { return text.what(); }

 private:
  std::runtime_error text;  // copies without throwing
};

// Throws a copy as the first of the classes that `error` belongs to.
template <class Candidate, class... Others>
[[noreturn]] void ThrowCopyAs(const YzoException& error) {
  if (const auto* match = dynamic_cast<const Candidate*>(&error)) throw *match;
  if constexpr (sizeof...(Others) > 0) ThrowCopyAs<Others...>(error);
  throw error;
}

}  // namespace

void ProviderBase::CreateChildNodes() const {
  // Destroying a future waits for its task, so no task outlives this call, however it ends.
  std::vector<std::future<void>> tasks;
  for (const Json& child : MemberOrNull(delegate->GetInstanceConfig(), "children")) {
    // Read from a copy, since indexing creates a missing member as null.
    Json members = child;
    auto name = members["name"].get<std::string>();
    auto nodeClass = members["class"].get<std::string>();
    tasks.push_back(std::async(std::launch::async, CreateChildNode,
                               ChildTask{this, std::move(nodeClass), std::move(name), child}));
  }
  try {
    for (auto& task : tasks) task.get();
  } catch (...) {
    RethrowTranslated();
  }
}

void ProviderBase::CreateChildNode(const ChildTask& task) {
  IFramework* framework = task.parent->delegate->GetFramework();
  try {
    framework->CreateNode(task.nodeClass, task.name, task.entry.dump());
  } catch (const LimitExceededException& error) {
    throw error;
  } catch (const YzoException&) {
    RaiseNodeException(framework, task.nodeClass, "Failed to create child instance");
  }
}

void RaiseNodeException(IFramework* framework, std::string node, std::string message) {
  Json event;
  event["NodeException"] = {{"Node", std::move(node)}, {"Exception", std::move(message)}};
  if (framework) framework->RaiseEvent(event.dump(), kNoticeFlag);
}

void RethrowTranslated() {
  try {
    throw;
  } catch (const YzoException& error) {
    ThrowCopyAs<JsonException, ProviderNotFoundException, AccessDeniedException,
                InvalidArgumentException, TimeoutException, LimitExceededException,
                FrameworkException, ProviderException>(error);
  } catch (const Json::exception& error) {
    throw JsonException(error.what(), kJsonError);
  } catch (const std::logic_error& error) {
    throw std::logic_error(error.what());
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(error.what());
  } catch (const std::exception& error) {
    throw PlainException(error.what());
  } catch (...) {
    throw std::runtime_error("Unknown Exception");
  }
}

}  // namespace Yzo
