#include "JsonValidator.h"

#include <mutex>

#include "BuiltInSchemas.h"
#include "SchemaValidator.h"

namespace Yzo {
namespace {

const Json& RegisteredSchema(const std::string& type, std::int32_t revision) {
  const auto unknown = [&](const char* what) {
    return JsonException("Invalid JSON schema: " + type + what, kJsonError);
  };
  const auto revisions = SchemaRegistry.find(type);
  if (revisions == SchemaRegistry.end()) throw unknown(" schema_type is missing or invalid");
  const auto schema = revisions->second.find(revision);
  if (schema == revisions->second.end()) throw unknown(" schema_revision is missing  or invalid");
  return schema->second;
}

}  // namespace

void JsonValidator::ValidateDocument(const Json& document) const {
  try {
    ValidateAgainstSchema(ContainerSchema, document);
    const auto type = document.at("schema_type").get<std::string>();
    const auto revision = document.at("schema_revision").get<std::int32_t>();
    const Json& body = document.at("body");

    SchemaValidator validator;
    validator.Validate(RegisteredSchema(type, revision), body);
    if (type == "platform_config") validator.Validate(NamespaceSchema, body.at("namespace"));
  } catch (const std::invalid_argument& error) {
    throw ValidationFailure(error.what());
  }
}

void ValidateAgainstSchema(const Json& schema, const Json& instance) {
  static SchemaValidator validator;
  static std::mutex validatorMutex;
  const std::lock_guard lock(validatorMutex);
  validator.Validate(schema, instance);
}

JsonException ValidationFailure(const std::string& detail) {
  return JsonException("Failed to validate against JSON schema: " + detail, kJsonError);
}

}  // namespace Yzo
