#include "BuiltInSchemas.h"

namespace Yzo {

const std::map<MessageKind, std::string> MessageKindNames = {
    {DATA, "DATA"}, {EVENT, "EVENT"}, {COMMAND, "COMMAND"}, {RESULT, "RESULT"}, {INIT, "INIT"}};

const Json DefaultMessageSchema = Json::parse(R"({
  "$schema": "http://json-schema.org/draft-07/schema",
  "type": "object",
  "properties": {},
  "additionalProperties": false
})");

const Json ContainerSchema = Json::parse(R"({
  "$schema": "http://json-schema.org/draft-07/schema",
  "type": "object",
  "title": "The container schema",
  "description": "The container schema is a header + body.",
  "required": ["schema_type", "schema_revision", "body"],
  "additionalProperties": false,
  "properties": {
    "schema_type": {
      "type": "string",
      "title": "The schema_type schema",
      "description": "One of the known types of schemas that can be contained.",
      "examples": ["provider_manifest", "platform_config", "provider_packages"]
    },
    "schema_revision": {
      "type": "integer",
      "title": "The schema revision",
      "description": "The revision of this type of schema"
    },
    "body": {
      "type": "object",
      "title": "The body schema",
      "description": "The body of the schema is validated vs the schema type & version",
      "minProperties": 1,
      "properties": {},
      "additionalProperties": true
    }
  },
  "examples": [{"schema_type": "provider_manifest", "schema_revision": 5, "body": {}}]
})");

const Json NamespaceSchema = Json::parse(R"({
  "type": "object",
  "required": ["class", "name"],
  "properties": {
    "name": {"type": "string"},
    "class": {"type": "string"},
    "init": {"type": "object"},
    "children": {"type": "array", "items": {"$ref": "#"}}
  }
})");

namespace {

constexpr char kProviderManifest[] = R"json({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "type": "object",
  "title": "Provider Manifest revision 5",
  "description": "Schema to validate provider manifests revision 5",
  "minProperties": 1,
  "additionalProperties": {"$ref": "#/properties/provider"},
  "properties": {
    "provider": {
      "type": "object",
      "required": ["unique_id", "version"],
      "additionalProperties": false,
      "properties": {
        "unique_id": {"type": "string"},
        "version": {
          "type": "string",
          "pattern": "^(6553[0-5]|655[0-2][0-9]|65[0-4][0-9]{2}|6[0-4][0-9]{3}|[1-5][0-9]{4}|[1-9][0-9]{1,3}|[0-9])(\\.(6553[0-5]|655[0-2][0-9]|65[0-4][0-9]{2}|6[0-4][0-9]{3}|[1-5][0-9]{4}|[1-9][0-9]{1,3}|[0-9])){0,2}$"
        },
        "author": {"type": "string"},
        "description": {"type": "string"},
        "attach": {
          "type": "array",
          "items": {
            "type": "object",
            "required": ["location", "name"],
            "additionalProperties": false,
            "properties": {
              "location": {"type": "string"},
              "name": {"type": "string"},
              "init": {"type": "object"}
            }
          }
        }
      }
    }
  },
  "examples": [{
    "Olvex.Yzo.Examples.Example": {
      "unique_id": "6D1F0B52-93C7-4E08-A4B1-27E5C9D03F86",
      "version": 5,
      "author": "Olvex Corp",
      "description": "Provider exercised by Dorvane.  Also used for unit tests.",
      "attach": [{"location": "Platform", "instance": "Example", "init": {"Color": "blue"}}]
    }
  }]
})json";

constexpr char kPlatformConfig[] = R"({
  "description": "middle schema, parent is container_schema, sub schema validates the namespace",
  "type": "object",
  "required": ["modules", "namespace"],
  "additionalProperties": false,
  "properties": {
    "options": {
      "type": "object",
      "additionalProperties": false,
      "properties": {"enable_provider_discovery": {"type": "boolean", "default": true}}
    },
    "modules": {"type": "array", "items": {"type": "string"}, "minItems": 0},
    "namespace": {"type": "object"}
  }
})";

constexpr char kProviderConfig[] = R"({
  "description": "schema to load local providers and init parameters",
  "type": "object",
  "additionalProperties": false,
  "properties": {
    "local_providers": {"type": "array", "items": {"type": "string"}},
    "init": {"type": "object"}
  },
  "examples": [{
    "local_providers": ["Quellar.dll"],
    "init": {"Olvex.Yzo.Examples.Example": {"Color": "green"}}
  }]
})";

constexpr char kProviderCatalog[] = R"({
  "description": "schema for provider catalog",
  "type": "object",
  "required": ["provider_packages"],
  "additionalProperties": false,
  "properties": {"provider_packages": {"type": "array", "items": {"type": "string"}}},
  "examples": [{"provider_packages": ["Quellar.dll"]}]
})";

constexpr char kModuleProperties[] = R"({
  "description": "Schema for module properties",
  "type": "object",
  "required": [
    "filename", "is_debug_build", "is_debug_runtime", "is_static_runtime", "product_copyright",
    "product_description", "product_name", "product_vendor", "product_version", "sdk_version"
  ],
  "additionalProperties": false,
  "properties": {
    "filename": {"type": "string"},
    "is_debug_build": {"type": "boolean"},
    "is_debug_runtime": {"type": "boolean"},
    "is_static_runtime": {"type": "boolean"},
    "product_copyright": {"type": "string"},
    "product_description": {"type": "string"},
    "product_name": {"type": "string"},
    "product_vendor": {"type": "string"},
    "product_version": {"type": "string"},
    "sdk_version": {"type": "string"}
  },
  "examples": [{
    "filename": "Quellar.dll",
    "is_debug_build": true,
    "is_debug_runtime": false,
    "is_static_runtime": false,
    "product_copyright": "",
    "product_description": "",
    "product_name": "",
    "product_vendor": "",
    "product_version": "",
    "sdk_version": "2.0.8888.9999"
  }]
})";

constexpr char kGetProperties[] = R"({
  "description": "schema for get properties",
  "type": "object",
  "required": ["properties_type"],
  "additionalProperties": false,
  "properties": {
    "properties_type": {
      "type": "array",
      "items": {"type": "string", "enum": ["namespace", "catalog"]}
    }
  },
  "examples": [{"properties_type": ["namespace", "catalog"]}]
})";

constexpr char kProviderCapabilities[] = R"({
  "description": "Provider capabilities to support sampling and threshold events.  Roles may be specified but are not currently supported",
  "type": "object",
  "additionalProperties": false,
  "properties": {
    "PropertyCapabilities": {
      "type": "object",
      "additionalProperties": false,
      "patternProperties": {
        "^.*$": {
          "type": "object",
          "additionalProperties": false,
          "properties": {
            "SamplingIntervalMin": {"type": ["null", "integer"], "default": null},
            "SamplingIntervalMax": {"type": ["null", "integer"], "default": null},
            "UpperThresholdMin": {"type": ["null", "integer"], "default": null},
            "UpperThresholdMax": {"type": ["null", "integer"], "default": null},
            "LowerThresholdMin": {"type": ["null", "integer"], "default": null},
            "LowerThresholdMax": {"type": ["null", "integer"], "default": null},
            "RelativeThresholdMin": {"type": ["null", "integer"], "default": null},
            "RelativeThresholdMax": {"type": ["null", "integer"], "default": null},
            "Roles": {"type": "array", "items": {"type": "string"}}
          }
        }
      }
    }
  },
  "examples": [{
    "PropertyCapabilities": {
      "Temperature": {
        "SamplingIntervalMin": 1000,
        "SamplingIntervalMax": null,
        "UpperThresholdMin": 100,
        "UpperThresholdMax": null,
        "LowerThresholdMin": null,
        "LowerThresholdMax": 90,
        "RelativeThresholdMin": 10,
        "RelativeThresholdMax": null,
        "Roles": ["Elevated", "Public"]
      }
    }
  }]
})";

constexpr char kEventSettings[] = R"({
  "type": ["object", "null"],
  "additionalProperties": false,
  "properties": {
    "TriggerSampling": {
      "description": "Trigger at some interval. May be used for any property types",
      "type": "object",
      "required": ["SamplingInterval"],
      "additionalProperties": false,
      "properties": {
        "SamplingInterval": {"type": "integer", "description": "Sampling interval in milliseconds"}
      }
    },
    "TriggerThreshold": {
      "description": "Trigger on some threshold. May only be used for number or integer property types",
      "type": "object",
      "required": ["SamplingInterval"],
      "anyOf": [
        {"required": ["UpperThreshold"]},
        {"required": ["LowerThreshold"]},
        {"required": ["RelativeThreshold"]}
      ],
      "additionalProperties": false,
      "properties": {
        "SamplingInterval": {"type": "integer", "description": "Sampling interval in milliseconds"},
        "UpperThreshold": {"type": "number", "description": "Absolute upper threshold"},
        "LowerThreshold": {"type": "number", "description": "Absolute lower threshold"},
        "RelativeThreshold": {
          "type": "number",
          "description": "Relative change required to raise an event.  Relative trigger reference resets after every raised event"
        }
      }
    }
  }
})";

constexpr char kFrameworkEventSettings[] = R"({
  "type": ["object", "null"],
  "additionalProperties": false,
  "properties": {
    "NodeStatusEventPaths": {
      "description": "Node status events will be filtered using this array of paths",
      "type": "array",
      "items": {"type": "string"},
      "minItems": 1
    }
  }
})";

std::map<std::int32_t, Json> Revision(std::int32_t revision, const char* text) {
  return {{revision, Json::parse(text)}};
}

}  // namespace

const std::map<std::string, std::map<std::int32_t, Json>> SchemaRegistry = {
    {"provider_manifest", Revision(5, kProviderManifest)},
    {"platform_config", Revision(4, kPlatformConfig)},
    {"provider_config", Revision(1, kProviderConfig)},
    {"provider_catalog", Revision(1, kProviderCatalog)},
    {"module_properties", Revision(1, kModuleProperties)},
    {"get_properties", Revision(1, kGetProperties)},
    {"provider_capabilities", Revision(1, kProviderCapabilities)},
    {"event_settings", Revision(1, kEventSettings)},
    {"framework_event_settings", Revision(1, kFrameworkEventSettings)},
};

}  // namespace Yzo
