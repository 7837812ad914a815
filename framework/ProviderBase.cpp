#include "ProviderBase.h"

#include <cstring>

#include "IProviderApi.h"
#include "JsonValidator.h"

namespace Yzo {
namespace {

InvalidArgumentException InvalidPath(const std::string& path) {
  return InvalidArgumentException("Invalid path: " + path, kInvalidArgumentError);
}

// Tokens go in unescaped, so hosts can rely on "/", "~0" and "~1" working as in a JSON pointer.
Json::json_pointer ToPointer(const std::string& path) {
  std::string pointer;
  for (const std::string& token : SplitPath(path)) pointer.append("/").append(token);
  return Json::json_pointer(pointer);
}

const char* MessageWord(MessageKind kind) {
  switch (kind) {
    case DATA:
      return "data: ";
    case COMMAND:
      return "command: ";
    case RESULT:
      return "result: ";
    case INIT:
      return "config: ";
    default:
      return nullptr;
  }
}

}  // namespace

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> tokens;
  for (std::size_t begin = 0; begin < path.size();) {
    const std::size_t end = std::min(path.find('.', begin), path.size());
    tokens.push_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  return tokens;
}

std::int32_t MarshalString(const std::function<std::string()>& operation, char* buffer,
                           std::uint32_t* size) {
  if (!buffer) return kNoBuffer;
  const std::string text = operation();
  const std::size_t needed = text.size() + 1;
  const bool fits = needed <= *size;
  if (fits) std::memcpy(buffer, text.c_str(), needed);
  *size = static_cast<std::uint32_t>(needed);
  return fits ? kCopied : kBufferTooSmall;
}

ProviderBase::ProviderBase(std::unique_ptr<ProviderDelegate> provider)
    : delegate(std::move(provider)) {
  if (!delegate)
    throw FrameworkException("Framework internal error: Null delegate", kFrameworkError);
  CreateChildNodes();
}

ProviderBase::~ProviderBase() { delegate->StopAllSampling(); }

std::uint32_t ProviderBase::AddRef() { return ++refCount; }

std::uint32_t ProviderBase::Release() {
  const std::uint32_t count = --refCount;
  if (count == 0) delete this;
  return count;
}

std::string ProviderBase::GetModuleProperties(const std::string&) {
  const Json properties = Json::parse(GetDllProperties());
  JsonValidator().ValidateDocument(properties);
  return properties.dump(4);
}

std::string ProviderBase::GetValue(const std::string& path) {
  ResolvePath(path, delegate->CopyData());
  delegate->SampleProperty(path);
  const Json data = delegate->CopyData();
  if (!data.empty()) ValidateMessage(DATA, data);
  return ResolvePath(path, data).dump();
}

std::string ProviderBase::GetSchema(const std::string& path, MessageKind kind) {
  if (!path.empty()) throw ProviderException("Unknown path: " + path, kProviderError);
  return delegate->GetSchema(kind).dump();
}

std::string ProviderBase::GetChildren(const std::string& path) {
  const Json node = ResolvePath(path, delegate->CopyData());
  Json children;
  if (node.is_object()) {
    for (const auto& [name, value] : node.items())
      children.push_back(Json::object({{name, value.type_name()}}));
  }
  return children.dump();
}

std::string ProviderBase::ExecuteCommand(const std::string& path, const std::string& command) {
  ResolvePath(path, delegate->CopyData());
  ParseAndValidateMessage(COMMAND, command);
  std::string result = delegate->ExecuteCommand(path, command);
  ParseAndValidateMessage(RESULT, result);
  return result;
}

template <class Value>
void ProviderBase::ChangeValue(const std::string& path, const Value& value) {
  if (path.empty()) throw InvalidPath("<null>");
  Json trial = delegate->CopyData();
  ResolvePath(path, trial);
  trial.at(ToPointer(path)) = value;
  ValidateMessage(DATA, trial);

  delegate->SetValue(path, value);
  ValidateMessage(DATA, delegate->CopyData());
}

void ProviderBase::SetValue(const std::string& path, const char* value) {
  ChangeValue(path, value);
}
void ProviderBase::SetValue(const std::string& path, const std::string& value) {
  ChangeValue(path, value);
}
void ProviderBase::SetValue(const std::string& path, double value) { ChangeValue(path, value); }
void ProviderBase::SetValue(const std::string& path, std::int64_t value) {
  ChangeValue(path, value);
}
void ProviderBase::SetValue(const std::string& path, bool value) { ChangeValue(path, value); }

void ProviderBase::RegisterEvent(const std::string& name, const void*, const void*,
                                 const std::string& settings) {
  if (!IsEventKnown(name)) {
    throw ProviderException(
        "Failed to register for event. Event is unknown in provider event schema", kProviderError);
  }
  // Not a virtual call: every provider's settings are clamped.
  delegate->ProviderDelegate::RegisterEvent(name, settings);
}

void ProviderBase::UnregisterEvent(const std::string& name) {
  if (!IsEventKnown(name))
    throw ProviderException("Failed to unregister for event.", kProviderError);
  delegate->UnregisterEvent(name);
}

void ProviderBase::PassThrough(void* argument) { delegate->PassThrough(argument); }

std::int32_t ProviderBase::GetModulePropertiesToBuffer(const std::string&, char* buffer,
                                                       std::uint32_t* size) {
  return MarshalString([&] { return GetModuleProperties({}); }, buffer, size);
}

std::int32_t ProviderBase::GetValueToBuffer(const std::string& path, char* buffer,
                                            std::uint32_t* size) {
  return MarshalString([&] { return GetValue(path); }, buffer, size);
}

std::int32_t ProviderBase::GetSchemaToBuffer(const std::string& path, MessageKind kind,
                                             char* buffer, std::uint32_t* size) {
  return MarshalString([&] { return GetSchema(path, kind); }, buffer, size);
}

std::int32_t ProviderBase::GetChildrenToBuffer(const std::string& path, char* buffer,
                                               std::uint32_t* size) {
  return MarshalString([&] { return GetChildren(path); }, buffer, size);
}

std::int32_t ProviderBase::ExecuteCommandToBuffer(const std::string& path,
                                                  const std::string& command, char* buffer,
                                                  std::uint32_t* size) {
  return MarshalString([&] { return ExecuteCommand(path, command); }, buffer, size);
}

Json ProviderBase::ResolvePath(const std::string& path, const Json& root) {
  if (path.starts_with('/')) throw InvalidPath(path);
  try {
    return root.at(ToPointer(path));
  } catch (const Json::exception&) {
    throw InvalidPath(path);
  }
}

bool ProviderBase::IsEventKnown(const std::string& name) const {
  const std::vector<std::string> tokens = SplitPath(name);
  if (tokens.empty()) return false;

  // A copy, since indexing creates what is missing.
  Json schema = delegate->GetSchema(EVENT);
  Json* node = &schema;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) node = &(*node)["properties"][tokens[i]];
  return (*node)["properties"].contains(tokens.size() == 1 ? name : tokens.back());
}

void ProviderBase::ValidateMessage(MessageKind kind, const Json& message) const {
  try {
    ValidateAgainstSchema(delegate->GetSchema(kind), message);
  } catch (const std::invalid_argument& error) {
    if (const char* word = MessageWord(kind))
      throw ValidationFailure(std::string(word) + error.what());
    throw JsonException("Framework internal error: unknown schema type", kJsonError);
  }
}

void ProviderBase::ParseAndValidateMessage(MessageKind kind, const std::string& text) const {
  ValidateMessage(kind, ParseHostText(text));
}

}  // namespace Yzo
