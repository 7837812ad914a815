#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>

namespace Yzo {

using Json = nlohmann::json;

// The named member, or null where `value` is not an object or has none.
inline const Json& MemberOrNull(const Json& value, const std::string& name) {
  static const Json null;
  const auto member = value.find(name);
  return member == value.end() ? null : *member;
}

inline bool NestsDeeperThan(const Json& value, int levels) {
  if (!value.is_structured()) return false;
  return levels == 0 || std::any_of(value.begin(), value.end(), [&](const Json& inner) {
           return NestsDeeperThan(inner, levels - 1);
         });
}

// Parses a text from the host. Copying and writing a value recurse, so one that nests deep enough
// to overflow the stack is refused like any other text that cannot be parsed.
inline Json ParseHostText(const std::string& text) {
  constexpr int kDeepestNesting = 1000;
  Json value = Json::parse(text);
  if (NestsDeeperThan(value, kDeepestNesting))
    throw Json::parse_error::create(101, 0, "nested too deeply", nullptr);
  return value;
}

}  // namespace Yzo
