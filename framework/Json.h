#pragma once

#include <nlohmann/json.hpp>

namespace Yzo {

using Json = nlohmann::json;

// The named member, or null where `value` is not an object or has none.
inline const Json& MemberOrNull(const Json& value, const std::string& name) {
  static const Json null;
  const auto member = value.find(name);
  return member == value.end() ? null : *member;
}

}  // namespace Yzo
