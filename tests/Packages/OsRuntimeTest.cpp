#include <gmock/gmock.h>

#include "OsLayer.h"

namespace {

TEST(OsRuntime, BoundedMemoryOperationsStayInsideTheDestination) {
  using Call = ReturnStatus_t (*)(char*);
  const std::tuple<Call, int, std::string_view> cases[] = {
      {[](char* to) { return os_memset_s(to, 3, 0xFF, 2); }, 1, {"\0\0cd", 4}},
      {[](char* to) { return os_memset_s(to, 3, 0, 512); }, 2, {"\0\0\0d", 4}},
      {[](char* to) { return os_memset_s(to, ~0ull, 0, 1); }, 2, "abcd"},
      {[](char*) { return os_memset_s(nullptr, 3, 0, 1); }, 4, "abcd"},
      {[](char* to) { return os_memcpy_s(to, 3, "xyz", 3); }, 1, "xyzd"},
      {[](char* to) { return os_memcpy_s(to, 3, nullptr, 0); }, 1, "abcd"},
      {[](char* to) { return os_memcpy_s(to, 3, nullptr, 1); }, 4, {"\0\0\0d", 4}},
      {[](char* to) { return os_memcpy_s(to, 3, "wxyz", 4); }, 2, {"\0\0\0d", 4}},
      {[](char* to) { return os_memcpy_s(to, ~0ull, "x", 1); }, 2, "abcd"},
      {[](char*) { return os_memcpy_s(nullptr, 3, "x", 1); }, 4, "abcd"},
  };
  for (const auto& [call, status, result] : cases) {
    std::string bytes = "abcd";
    EXPECT_EQ(call(bytes.data()), status);
    EXPECT_EQ(bytes, result);
  }
}

TEST(OsRuntime, TextsAreCutOrRefusedButAlwaysTerminated) {
  char text[6];
  EXPECT_STREQ(os_strncpy(text, "abcdefgh", 5), "abcde");
  EXPECT_STREQ(os_strncpy(text, "abc", 5), "abc");
  EXPECT_STREQ(os_strcat(text, sizeof text, "de"), "abcde");
  EXPECT_STREQ(os_strcat(text, sizeof text, "f"), "");
  EXPECT_EQ(os_snprintf(text, sizeof text, "%d", 12345), 5);
  EXPECT_EQ(os_snprintf(text, sizeof text, "%d", 654321), -1);
  EXPECT_STREQ(text, "65432");
}

}  // namespace
