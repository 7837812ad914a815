// A stand-in for the host framework: prints each provider's data document and its events.
#include <fcntl.h>
#include <io.h>

#include <charconv>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "LoadedModule.h"
#include "Machine.h"
#include "ProviderRef.h"

namespace standin {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kIntervalMs = 1000;
// The longest wait for the next printed event, not for all of them: AwaitEvents starts it anew
// after each wake-up.
constexpr std::chrono::seconds kPatience{10};

// With no ids, Run shows each provider that the manifest offers.
struct Options {
  bool standInMachine = false;
  int events = 2;
  std::vector<std::string> ids;
};

Options ParseArguments(const std::vector<std::string>& arguments) {
  Options options;
  for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
    if (*argument == "--stand-in-machine") {
      options.standInMachine = true;
    } else if (*argument == "--events") {
      // Where "--events" comes last, the text is empty, from_chars reports an error and the throw
      // below leaves the loop before the iterator moves past the end.
      const std::string text = ++argument == arguments.end() ? "" : *argument;
      const auto [end, error] =
          std::from_chars(text.data(), text.data() + text.size(), options.events);
      // from_chars stops at the first character that is no digit, so "3x" leaves end at the x.
      // After a full match, end is at the string's terminator, which is zero.
      if (error != std::errc() || *end || options.events < 0)
        throw std::runtime_error("--events needs a whole number, 0 or more");
    } else if (argument->starts_with('-')) {
      throw std::runtime_error(
          "unknown option " + *argument +
          "; the arguments are [--stand-in-machine] [--events N] [provider id ...]");
    } else {
      options.ids.push_back(*argument);
    }
  }
  return options;
}

// The ordered JSON type keeps the members as they stand in the text, so providers and events are
// handled in that order.
std::vector<std::string> MemberNames(const Json& object) {
  std::vector<std::string> names;
  for (const auto& member : object.items()) names.push_back(member.key());
  return names;
}

// Prints each expected event as often as it is wanted.
class PrintingHost final : public Yzo::IFramework {
 public:
  void Expect(const std::string& name, int count) {
    const std::lock_guard lock(mutex);
    // A count of 0 gets no entry, because AwaitEvents waits until the map is empty.
    if (count > 0) wanted[name] = count;
  }

  void AwaitEvents() {
    std::unique_lock lock(mutex);
    while (!wanted.empty()) {
      // The map is looked at again after a timeout, since the last event may have come just as the
      // wait ended.
      if (printed.wait_for(lock, kPatience) == std::cv_status::timeout && !wanted.empty()) {
        throw std::runtime_error("the event " + wanted.begin()->first + " does not come");
      }
    }
  }

  void RaiseEvent(const std::string& event, std::int32_t) override {
    const std::lock_guard lock(mutex);
    // The event's name is the key of the first member of its text. Once an event has come as often
    // as wanted, its entry is gone and later ones are dropped, which keeps the output's length
    // fixed.
    const auto entry = wanted.find(Json::parse(event).begin().key());
    if (entry == wanted.end()) return;
    std::cout << event << std::endl;
    if (--entry->second == 0) wanted.erase(entry);
    printed.notify_one();
  }

  // The configuration that this host passes lists no children.
  void CreateNode(const std::string&, const std::string&, const std::string&) override {}

  std::string GetInstanceName() override { return "Stats"; }

 private:
  std::mutex mutex;
  std::condition_variable printed;
  std::map<std::string, int> wanted;  // guarded by mutex
};

// The host is declared before the provider, so the reference to the provider is released while the
// host still exists.
void ShowProvider(IProviderApi& api, const std::string& id, int events) {
  PrintingHost host;
  const ProviderRef provider = Hold(api.CreateInstance(&host, id, "{}"));
  std::cout << provider->GetValue("") << std::endl;
  for (const std::string& name :
       MemberNames(Json::parse(provider->GetSchema("", Yzo::EVENT)).at("properties"))) {
    // Comes before the subscription, or an event raised at once would find no entry and not be
    // counted.
    host.Expect(name, events);
    Subscribe(*provider, name, kIntervalMs);
  }
  host.AwaitEvents();
}

void Run(const LoadedModule& module, const Options& options) {
  const Json manifest = Json::parse(module.Manifest());
  const std::vector<std::string> offered = MemberNames(manifest.at("body"));
  // All ids are checked before the first provider is created, so a mistyped one leaves no partial
  // output.
  for (const std::string& id : options.ids) {
    if (!manifest.at("body").contains(id)) {
      throw std::runtime_error("unknown provider id " + id + "; the module offers " +
                               Json(offered).dump());
    }
  }

  // Lives until the last provider has been shown, and ends before main unloads the module.
  std::optional<Machine> machine;
  if (options.standInMachine) {
    machine.emplace(module.Handle());
    std::cerr << "Stand-in machine: the system figures are live from Linux; the GPU and NPU "
                 "adapters and their figures are made up.\n";
  }
  for (const std::string& id : options.ids.empty() ? offered : options.ids)
    ShowProvider(module.Api(), id, options.events);
}

// The module's messages can come wrapped in line breaks.
std::string Trimmed(std::string text) {
  // For a text of blanks alone the search gives npos, and npos + 1 is 0, so everything is erased.
  text.erase(text.find_last_not_of(" \n") + 1);
  return text.erase(0, text.find_first_not_of(" \n"));
}

}  // namespace
}  // namespace standin

int main(int argc, char** argv) {
  // No carriage returns: the output is read on Linux.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  // Outside the try block, because the module's exceptions need its code until they are gone.
  std::optional<standin::LoadedModule> module;
  try {
    const standin::Options options = standin::ParseArguments({argv + 1, argv + argc});
    standin::Run(module.emplace(), options);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "error: " << standin::Trimmed(error.what()) << "\n";
    return 1;
  }
}
