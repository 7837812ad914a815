#include <gmock/gmock.h>

#include <future>

#include "DebugTrace.h"
#include "Eventually.h"
#include "FailingCall.h"
#include "OsWindows.h"
#include "Programs.h"
#include "ScratchDirectory.h"

namespace {

using namespace testing;
using standin::kThisProgram;

// The text that a call hands out, or its status where it fails and hands out nothing.
template <class Call>
std::string TextOf(Call call) {
  char* text = nullptr;
  const ReturnStatus_t status = call(&text);
  const OsPtr<char> owned(text);
  EXPECT_EQ(status == RET_SUCCESS, text != nullptr);
  return text ? text : "status " + std::to_string(status);
}

class OsWindows : public Test {
 protected:
  ScratchDirectory directory;
  const std::string child = BesideThisProgram("report_launch.exe");
  PROCESS_INFORMATION process{};
};

TEST_F(OsWindows, ReadsTheClocks) {
  EXPECT_THAT(TextOf(os_get_time_string), MatchesRegex(R"(\d\d/\d\d/\d\d\d\d \d\d:\d\d:\d\d)"));
  const auto local = REDIRECT_IMPORT(kThisProgram, GetLocalTime, [](auto, SYSTEMTIME* time) {
    *time = {2025, 3, 5, 7, 14, 6, 9, 0};
  });
  LocalTime_t time;
  os_get_local_time(&time);
  EXPECT_THAT(time, FieldsAre(9, 6, 14, 3, 2025, 7));

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const auto counter =
      REDIRECT_IMPORT(kThisProgram, QueryPerformanceCounter, [&](auto, LARGE_INTEGER* ticks) {
        ticks->QuadPart = frequency.QuadPart * 5 / 2;
        return TRUE;
      });
  char stamp[21];
  GetDebugTimeStamp(stamp, sizeof stamp);
  EXPECT_STREQ(stamp, "2500");

  const auto fault = FAIL_CALL(QueryPerformanceFrequency, FALSE, ERROR_INVALID_FUNCTION);
  GetDebugTimeStamp(stamp, sizeof stamp);
  EXPECT_STREQ(stamp, "NA");
}

TEST_F(OsWindows, ReadsRegistryValuesOfAnyLengthWithOrWithoutTerminator) {
  const char* path = "Software\\VantryProviderTest";
  RegistryKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
            ERROR_SUCCESS);
  const auto read = [&](const char* name) {
    return TextOf(
        [&](char** text) { return os_read_registry_string(HKEY_CURRENT_USER, path, name, text); });
  };
  // Whatever lies behind the bytes read must not pass for text.
  const auto soiled =
      REDIRECT_IMPORT(kThisProgram, realloc, [](auto real, void* block, std::size_t size) {
        char* grown = static_cast<char*>(real(block, size + 2));
        std::fill_n(grown, size + 1, '!')[0] = '\0';
        return grown;
      });
  for (const DWORD size : {0, 5, 8192, 12288, 20000}) {
    const std::string value(size, 'v');
    RegSetValueExA(key.get(), "Value", 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.data()),
                   size);
    EXPECT_EQ(read("Value"), value) << size;
  }
  EXPECT_EQ(read("Missing"), "status 5");
  {
    const auto fault = FAIL_CALL(realloc, nullptr, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(read("Value"), "status 3");
  }
  RegDeleteKeyA(HKEY_CURRENT_USER, path);
  EXPECT_EQ(read("Value"), "status 5");

  EXPECT_THAT(TextOf(os_get_product_name), HasSubstr("Windows"));
  EXPECT_EQ(TextOf(os_get_computer_name), std::getenv("COMPUTERNAME"));
  EXPECT_EQ(os_get_product_name(nullptr), RET_INVALID_PARAM);
}

TEST_F(OsWindows, HandsOutTheCurrentDirectoryOnlyWhole) {
  const std::string here = std::filesystem::current_path().string();
  for (const std::size_t length : {199, 200}) {
    const std::string deep = here + "\\" + std::string(length - here.size() - 1, 'd');
    std::filesystem::create_directory(deep);
    std::filesystem::current_path(deep);
    EXPECT_EQ(TextOf(os_get_current_dir), length < 200 ? deep : "status 3");
  }
  const auto fault = FAIL_CALL(GetCurrentDirectoryA, 0, ERROR_ACCESS_DENIED);
  EXPECT_EQ(TextOf(os_get_current_dir), "status 5");
}

TEST_F(OsWindows, ListsFilesButNotDirectories) {
  std::filesystem::create_directory("sub");
  char** names = nullptr;
  std::int32_t count = -1;
  EXPECT_EQ(os_list_files(".", &names, &count), RET_SUCCESS);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(os_free_string_array(&names, count), RET_FAILURE);

  WriteText("a.txt", "");
  WriteText("b.txt", "");
  ASSERT_EQ(os_list_files(".", &names, &count), RET_SUCCESS);
  EXPECT_THAT(std::vector<std::string>(names, names + count),
              UnorderedElementsAre("a.txt", "b.txt"));
  EXPECT_EQ(os_free_string_array(&names, count), RET_SUCCESS);

  EXPECT_EQ(os_list_files("missing", &names, &count), RET_FAILURE);
  EXPECT_EQ(os_list_files(std::string(258, 'x').c_str(), &names, &count), RET_FAILURE);
  {
    const auto fault = FAIL_CALL(realloc, nullptr, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(os_list_files(".", &names, &count), RET_NO_MEMORY);
  }
  const auto fault = FAIL_CALL(FindNextFileA, FALSE, ERROR_READ_FAULT);
  EXPECT_EQ(os_list_files(".", &names, &count), RET_FAILURE);
  EXPECT_EQ(names, nullptr);
}

TEST_F(OsWindows, StartsWaitsForAndTerminatesProcesses) {
  const char* arguments[] = {"skipped", "a", "b c", nullptr};
  const char* environment[] = {"FIRST=1", "", "SECOND=2", nullptr};
  ASSERT_EQ(os_create_process(child.c_str(), arguments, environment, &process), RET_SUCCESS);
  EXPECT_EQ(os_wait_process(&process), RET_SUCCESS);
  EXPECT_EQ(ReadText("launch.txt"), "[     a     b c] 1 2");
  EXPECT_EQ(os_wait_process(&process), ERROR_INVALID_HANDLE);

  std::filesystem::remove("launch.txt");
  const std::string command = '"' + child + '"';
  ASSERT_EQ(os_run_command(command.c_str(), arguments + 2), RET_SUCCESS);
  ASSERT_TRUE(Eventually([] { return std::filesystem::exists("launch.txt"); }));
  EXPECT_EQ(ReadText("launch.txt"), "[" + command + "     b c]  ");

  const char* linger[] = {"", "--linger", nullptr};
  ASSERT_EQ(os_create_process(child.c_str(), linger, nullptr, &process), RET_SUCCESS);
  const KernelHandle watched(OpenProcess(SYNCHRONIZE, FALSE, process.dwProcessId));
  EXPECT_EQ(os_terminate_process(&process), RET_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(watched.get(), 30'000), WAIT_OBJECT_0);
}

TEST_F(OsWindows, RefusesWhatDoesNotFitAndNeverReportsError1AsSuccess) {
  const auto create = [&](std::size_t argumentSize, std::size_t entrySize) {
    const std::string argument(argumentSize, 'a'), entry(entrySize, 'e');
    const char* arguments[] = {"", argument.c_str(), nullptr};
    const char* environment[] = {entry.c_str(), nullptr};
    return os_create_process("child.exe", arguments, environment, &process);
  };
  const auto refused = FAIL_CALL(CreateProcessA, FALSE, ERROR_BAD_EXE_FORMAT);
  EXPECT_EQ(create(1018, 1022), ERROR_BAD_EXE_FORMAT);
  EXPECT_EQ(create(1019, 1), RET_NO_MEMORY);
  EXPECT_EQ(create(1, 1023), RET_NO_MEMORY);
  EXPECT_EQ(os_run_command(std::string(1023, 'c').c_str(), nullptr), RET_FAILURE);
  EXPECT_EQ(os_run_command(std::string(1024, 'c').c_str(), nullptr), RET_NO_MEMORY);

  const auto noCreate = FAIL_CALL(CreateProcessA, FALSE, ERROR_INVALID_FUNCTION);
  const auto noTerminate = FAIL_CALL(TerminateProcess, FALSE, ERROR_INVALID_FUNCTION);
  const auto noWait = FAIL_CALL(WaitForSingleObject, WAIT_FAILED, ERROR_INVALID_FUNCTION);
  EXPECT_EQ(create(1, 1), RET_FAILURE);
  EXPECT_EQ(os_terminate_process(&process), RET_FAILURE);
  EXPECT_EQ(os_wait_process(&process), RET_FAILURE);
}

TEST_F(OsWindows, NumbersProcessorsThroughAllGroups) {
  const auto groups =
      REDIRECT_IMPORT(kThisProgram, GetActiveProcessorGroupCount, [](auto) { return 2; });
  const auto counts = REDIRECT_IMPORT(kThisProgram, GetActiveProcessorCount,
                                      [](auto, WORD group) { return group == 0 ? 64 : 3; });
  const auto placeOf = [](std::uint32_t processor) {
    GROUP_AFFINITY affinity{};
    const ReturnStatus_t status = os_get_group_affinity(processor, &affinity);
    return std::tuple(status, affinity.Group, affinity.Mask);
  };
  auto other = std::async(std::launch::async, placeOf, 63);
  EXPECT_THAT(placeOf(66), FieldsAre(RET_SUCCESS, 1, 4));
  EXPECT_THAT(other.get(), FieldsAre(RET_SUCCESS, 0, 1ull << 63));
  EXPECT_THAT(placeOf(67), FieldsAre(RET_FAILURE, 0, 0));

  EXPECT_EQ(os_set_thread_affinity(0), RET_SUCCESS);
  EXPECT_EQ(os_set_thread_affinity(67), RET_FAILURE);
  const auto fault = FAIL_CALL(SetThreadGroupAffinity, FALSE, ERROR_ACCESS_DENIED);
  EXPECT_EQ(os_set_thread_affinity(0), RET_FAILURE);
}

}  // namespace
