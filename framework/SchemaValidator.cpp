// The only file that includes valijson, which is slow to compile.
#include "SchemaValidator.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validator.hpp>

namespace Yzo {
namespace {

using valijson::adapters::NlohmannJsonAdapter;

struct SubschemaKeyword {
  std::string_view name;
  bool holdsNamedSchemas;  // otherwise one schema or an array of them
  bool checksSameValue;    // otherwise a member, an element or a name
};

constexpr SubschemaKeyword kSubschemaKeywords[] = {
    {"allOf", false, true},
    {"anyOf", false, true},
    {"oneOf", false, true},
    {"not", false, true},
    {"if", false, true},
    {"then", false, true},
    {"else", false, true},
    {"dependencies", true, true},
    {"properties", true, false},
    {"patternProperties", true, false},
    {"additionalProperties", false, false},
    {"propertyNames", false, false},
    {"items", false, false},
    {"additionalItems", false, false},
    {"contains", false, false},
};

bool AdmitsStrings(const Json& schema) {
  const Json& type = MemberOrNull(schema, "type");
  return type.is_null() || std::find(type.begin(), type.end(), "string") != type.end();
}

// Refuses what valijson would crash on (a reference that leaves the document or runs in a circle, a
// divisor of 0) and what it would check for only some names (a string format).
class SchemaScreen {
 public:
  explicit SchemaScreen(const Json& document) : root(document) {}

  void Check(const Json& schema) {
    if (checked.insert(&schema).second) Follow(schema, {});
  }

 private:
  // `trail` holds the schemas that led here while checking one and the same value.
  void Follow(const Json& schema, std::vector<const Json*> trail) {
    if (!schema.is_object()) return;
    if (std::ranges::count(trail, &schema)) throw std::runtime_error("circular $ref");
    trail.push_back(&schema);

    if (schema.contains("$ref")) return Follow(Resolve(schema["$ref"].get<std::string>()), trail);
    if (schema.contains("format") && AdmitsStrings(schema)) {
      throw std::runtime_error("string format " + schema["format"].dump() + " is not supported");
    }
    if (schema.contains("multipleOf") && schema["multipleOf"].get<double>() <= 0)
      throw std::runtime_error("multipleOf must be above 0");
    for (const auto& [name, value] : schema.items()) {
      const auto keyword = std::ranges::find(kSubschemaKeywords, name, &SubschemaKeyword::name);
      if (keyword == std::end(kSubschemaKeywords)) continue;
      const auto visit = [&](const Json& subschema) {
        keyword->checksSameValue ? Follow(subschema, trail) : Check(subschema);
      };
      if (keyword->holdsNamedSchemas || value.is_array()) {
        std::for_each(value.begin(), value.end(), visit);
      } else {
        visit(value);
      }
    }
  }

  const Json& Resolve(const std::string& reference) const {
    if (!reference.starts_with('#')) {
      throw std::runtime_error("$ref " + reference + " points outside the schema");
    }
    return root.at(Json::json_pointer(reference.substr(1)));
  }

  const Json& root;
  std::set<const Json*> checked;
};

// valijson names the place as "<root>" followed by one "[name]" or "[index]" per level.
std::string Describe(const valijson::ValidationResults::Error& error, const Json& instance) {
  Json::json_pointer place;
  for (std::size_t level = 1; level < error.context.size(); ++level) {
    const std::string& step = error.context[level];
    place /= step.substr(1, step.size() - 2);
  }
  const std::string value = instance.at(place).dump(-1, ' ', false, Json::error_handler_t::replace);
  return "At " + place.to_string() + " of " + value + " - " + error.description + "\n";
}

}  // namespace

struct SchemaValidator::Impl {
  valijson::Validator validator{valijson::Validator::kStrongTypes};
};

SchemaValidator::SchemaValidator() : impl(std::make_unique<Impl>()) {}

SchemaValidator::~SchemaValidator() = default;

void SchemaValidator::Validate(const Json& schema, const Json& instance) {
  valijson::ValidationResults results;
  try {
    SchemaScreen(schema).Check(schema);
    valijson::Schema prepared;
    valijson::SchemaParser(valijson::SchemaParser::kDraft7)
        .populateSchema(NlohmannJsonAdapter(schema), prepared);
    if (impl->validator.validate(prepared, NlohmannJsonAdapter(instance), &results)) return;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    throw std::invalid_argument(std::string("Unusable schema: ") + error.what());
  }

  // The schema `false` refuses without giving a reason.
  valijson::ValidationResults::Error first{{}, "Value is not allowed."};
  results.popError(first);
  throw std::invalid_argument(Describe(first, instance));
}

}  // namespace Yzo
