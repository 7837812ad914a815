#include "FailingCall.h"
#include "Json.h"
#include "TestHost.h"

namespace Yzo {
namespace {

TEST(ModuleProperties, ComeFromTheVersionResourceDespiteAStaleLastError) {
  const auto staleError =
      REDIRECT_IMPORT(standin::kThisProgram, GetModuleFileNameA, [](auto real, auto... args) {
        const DWORD length = real(args...);
        SetLastError(ERROR_ACCESS_DENIED);
        return length;
      });
  const char* text = GetDllProperties();
  EXPECT_STREQ(
      text,
      "{\n\t\"schema_type\": \"module_properties\",\n\t\"schema_revision\": 1,\n\t\"body\": {\n"
      "\t\t\"filename\": \"framework_test.exe\",\n"
      "\t\t\"is_debug_build\": false,\n"
      "\t\t\"is_debug_runtime\": false,\n"
      "\t\t\"is_static_runtime\": true,\n"
      "\t\t\"product_copyright\": \"© Société\",\n"
      "\t\t\"product_description\": \"\",\n"
      "\t\t\"product_name\": \"\",\n"
      "\t\t\"product_vendor\": \"Say \\\"hi\\\" \\\\ bye\",\n"
      "\t\t\"product_version\": \"1.2\",\n"
      "\t\t\"sdk_version\": \"2.2.10204.7\"\n\t}\n}\n");
  EXPECT_EQ(GetDllProperties(), text);
}

TEST(ModuleProperties, AnUnreadablePathFailsAndTheNextCallTriesAgain) {
  const auto failsWith = [](const std::string& number) {
    return Fails<YzoException>(1, "Error Reading Module Path [" + number + "]");
  };
  const auto reading = [] { GetDllProperties(); };
  {
    const auto fault = FAIL_CALL(GetModuleHandleExA, FALSE, ERROR_MOD_NOT_FOUND);
    EXPECT_THAT(reading, failsWith("6"));
  }
  std::string path;
  const auto moved = REDIRECT_IMPORT(standin::kThisProgram, GetModuleFileNameA,
                                     [&](auto, HMODULE, char* buffer, DWORD size) {
                                       path.copy(buffer, size - 1);
                                       return std::min<DWORD>(path.size(), size);
                                     });
  EXPECT_THAT(reading, failsWith("6"));
  path.assign(260, 'x');
  EXPECT_THAT(reading, failsWith("122"));

  path = "C:\\no such folder/caf\xE9.dll";
  const Json body = Json::parse(GetDllProperties())["body"];
  EXPECT_EQ(body["filename"], "café.dll");
  EXPECT_EQ(body["product_version"], "");
}

}  // namespace
}  // namespace Yzo
