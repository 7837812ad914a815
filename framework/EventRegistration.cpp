// ProviderDelegate: registering events and clamping their settings.
#include <algorithm>
#include <limits>

#include "ProviderDelegate.h"
#include "YzoExceptions.h"

namespace Yzo {
namespace {

// Each value is bounded by the capability members of its name followed by "Min" and "Max".
constexpr std::pair<const char*, const char*> kClampedSettings[] = {
    {"TriggerSampling", "SamplingInterval"},   {"TriggerThreshold", "SamplingInterval"},
    {"TriggerThreshold", "UpperThreshold"},    {"TriggerThreshold", "LowerThreshold"},
    {"TriggerThreshold", "RelativeThreshold"},
};

// An integer keeps its low 32 bits; a floating-point number is cut toward zero and saturates.
std::int32_t ToInt32(const Json& value) {
  if (!value.is_number_float()) return value.get<std::int32_t>();
  using Limits = std::numeric_limits<std::int32_t>;
  return static_cast<std::int32_t>(
      std::clamp<double>(value.get<double>(), Limits::min(), Limits::max()));
}

// The upper bound wins where the two contradict each other.
std::int32_t Clamp(std::int32_t value, const Json& lower, const Json& upper) {
  if (!lower.is_null()) value = std::max(value, ToInt32(lower));
  if (!upper.is_null()) value = std::min(value, ToInt32(upper));
  return value;
}

}  // namespace

void ProviderDelegate::RegisterEvent(const std::string& name, const std::string& settingsText) {
  Json settings = ParseHostText(settingsText);
  if (settings.is_null()) {
    settings = {
        {"schema_type", "event_settings"}, {"schema_revision", 1}, {"body", Json::object()}};
  }
  Json& body = settings["body"];
  body = ClampEventSettings(name, body, capabilities);

  PrepareEvent(name);
  ConfigureEvent(name, settings.dump());
  if (!IsGenericEvent(name)) return;

  const Json& interval = MemberOrNull(MemberOrNull(body, "TriggerSampling"), "SamplingInterval");
  if (interval.is_null()) {
    throw InvalidArgumentException(
        "Invalid event settings for generic event " + name +
            ".   Only TriggerSampling is supported for generic events handled by the framework.",
        kInvalidArgumentError);
  }
  StartSampling(name, interval.get<std::int32_t>());
}

void ProviderDelegate::UnregisterEvent(const std::string& name) {
  ReleaseEvent(name);
  if (IsGenericEvent(name)) StopSampling(name);
}

Json ProviderDelegate::ClampEventSettings(const std::string& name, const Json& body,
                                          const Json& capabilities) {
  // A nested event name has no entry, and so no bounds.
  const Json& entry =
      MemberOrNull(MemberOrNull(MemberOrNull(capabilities, "body"), "PropertyCapabilities"), name);
  Json clamped = body;
  for (const auto& [trigger, setting] : kClampedSettings) {
    if (!MemberOrNull(body, trigger).contains(setting)) continue;
    Json& value = clamped[trigger][setting];
    value = Clamp(ToInt32(value), MemberOrNull(entry, std::string(setting) + "Min"),
                  MemberOrNull(entry, std::string(setting) + "Max"));
  }
  return clamped;
}

bool ProviderDelegate::IsGenericEvent(const std::string& name) const {
  return std::ranges::binary_search(genericEvents, name);
}

}  // namespace Yzo
