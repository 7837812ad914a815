#pragma once

#include <string>

#include "Json.h"
#include "YzoExceptions.h"

namespace Yzo {

class JsonValidator {
 public:
  virtual ~JsonValidator() = default;

  // Checks a container's envelope, then its body against the schema registered for its type and
  // revision. Throws JsonException.
  void ValidateDocument(const Json& document) const;
};

// Checks on the one validator that the whole process shares, one caller at a time. Throws
// std::invalid_argument, as SchemaValidator::Validate does.
void ValidateAgainstSchema(const Json& schema, const Json& instance);

// The exception by which a failed check reaches the host.
JsonException ValidationFailure(const std::string& detail);

}  // namespace Yzo
