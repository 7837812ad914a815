#pragma once

#include <memory>

#include "Json.h"

namespace Yzo {

// JSON Schema draft-07 checking. An object serves one thread at a time.
class SchemaValidator {
 public:
  SchemaValidator();
  ~SchemaValidator();

  // Prepares the schema anew and checks the instance, which is never changed. Throws
  // std::invalid_argument: for the first violation, as "At <pointer> of <value> - <reason>\n", and
  // for a schema that is malformed, refers outside itself or asks for a string format.
  void Validate(const Json& schema, const Json& instance);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace Yzo
