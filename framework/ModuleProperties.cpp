#include "IProviderApi.h"
#include "Json.h"
#include "Platform.h"

namespace Yzo {
namespace {

constexpr std::uint64_t kBuildType = 0x400;
constexpr std::uint64_t kSdkVersion = 0x0002'0002'27DC'0007;
constexpr char kSdkVersionText[] = "2.2.10204.7";

// Hosts get this text as it stands, so its order and white space are fixed.
std::string BuildModuleProperties() {
  const std::string path = GetModulePath();
  const auto versionString = [&](const char* key) {
    return AnsiToUtf8(QueryVersionString(path, key));
  };
  // In some ANSI code pages a backslash byte can be half of a character; in UTF-8 it cannot.
  const std::string utf8Path = AnsiToUtf8(path);

  const std::pair<const char*, Json> members[] = {
      {"filename", utf8Path.substr(utf8Path.find_last_of("\\/") + 1)},
      {"is_debug_build", false},
      {"is_debug_runtime", false},
      {"is_static_runtime", true},
      {"product_copyright", versionString("LegalCopyright")},
      {"product_description", versionString("FileDescription")},
      {"product_name", versionString("ProductName")},
      {"product_vendor", versionString("CompanyName")},
      {"product_version", versionString("ProductVersion")},
      {"sdk_version", kSdkVersionText},
  };
  std::string text =
      "{\n\t\"schema_type\": \"module_properties\",\n\t\"schema_revision\": 1,\n\t\"body\": {";
  const char* separator = "\n";
  for (const auto& [name, value] : members) {
    text.append(separator).append("\t\t\"").append(name).append("\": ").append(value.dump());
    separator = ",\n";
  }
  return text + "\n\t}\n}\n";
}

}  // namespace
}  // namespace Yzo

std::uint64_t GetDllBuildType() { return Yzo::kBuildType; }

std::uint64_t GetDllVersion() { return Yzo::kSdkVersion; }

const char* GetDllProperties() {
  // Built by one caller while others wait, and by the next caller again if that throws.
  static const std::string text = Yzo::BuildModuleProperties();
  return text.c_str();
}
