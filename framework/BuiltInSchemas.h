// Built while the module loads and only read afterwards, so no lock is needed.
#pragma once

#include <map>
#include <string>

#include "IProvider.h"
#include "Json.h"

namespace Yzo {

extern const std::map<MessageKind, std::string> MessageKindNames;

// Accepts the empty object and nothing else.
extern const Json DefaultMessageSchema;

// The envelope of "schema_type", "schema_revision" and "body".
extern const Json ContainerSchema;

// A node of the host's namespace, with its children to any depth.
extern const Json NamespaceSchema;

// The schemas of container bodies, by type and revision.
extern const std::map<std::string, std::map<std::int32_t, Json>> SchemaRegistry;

}  // namespace Yzo
