// The stand-in host and the README's example, run as a user runs them.
#include <gmock/gmock.h>

#include <cstdio>

#include "Programs.h"
#include "ScratchDirectory.h"
#include "ServiceProbe.h"

namespace {

using namespace testing;

// The exit code, and the lines of both output streams.
std::pair<int, std::vector<std::string>> RunProgram(const std::string& program,
                                                    const std::string& arguments = "") {
  std::FILE* pipe = _popen(('"' + program + "\" " + arguments + " 2>&1").c_str(), "r");
  std::vector<std::string> lines;
  for (char line[4096]; std::fgets(line, sizeof line, pipe);) lines.push_back(line);
  return {_pclose(pipe), lines};
}

class Host : public Test {
 protected:
  const ServiceProbe service;
  const std::string program = BesideThisProgram("standin_host.exe");
};

TEST_F(Host, PrintsTheDocumentAndThenEachEventAsOftenAsAsked) {
  const auto event = StartsWith(R"({"NPU":{"CurrentTime":)");
  EXPECT_THAT(
      RunProgram(program, "--stand-in-machine Olvex.Yzo.NPUPerf"),
      Pair(0, ElementsAre(HasSubstr("made up"), StartsWith(R"({"NPU":[{"Compute)"), event, event)));
  EXPECT_THAT(RunProgram(program, "--events 1 Olvex.Yzo.SysPerf"), Pair(0, SizeIs(1 + 10)));
}

TEST_F(Host, GivesOneMessageAndFailsWhereItCannotGoOn) {
  const auto failsWith = [](const char* text) {
    return Pair(1, ElementsAre(AllOf(StartsWith("error: "), HasSubstr(text))));
  };
  for (const char* arguments : {"--events", "--events 2x", "--events -1"}) {
    EXPECT_THAT(RunProgram(program, arguments), failsWith("--events needs"));
  }
  EXPECT_THAT(RunProgram(program, "--other"), failsWith("unknown option --other"));
  EXPECT_THAT(RunProgram(program, "Olvex.Yzo.SysPerf Other"),
              failsWith("unknown provider id Other"));

  // A count that claims a user, with no service behind it, makes the driver unavailable.
  const KernelHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4,
                                                L"Global\\ZELDAPISharedMemory"));
  *static_cast<LONG*>(MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 4)) = 1;
  EXPECT_THAT(RunProgram(program, "Olvex.Yzo.NPUPerf"), failsWith("Initialise exception"));

  const ScratchDirectory directory;
  std::filesystem::copy_file(program, "alone.exe");
  EXPECT_THAT(RunProgram("alone.exe"), failsWith("cannot load VantryProvider.dll"));
}

TEST_F(Host, TheReadmeExampleRuns) {
  EXPECT_THAT(RunProgram(BesideThisProgram("readme_example.exe")),
              Pair(0, AllOf(Contains(MatchesRegex("\\d+\\.\\d+ GB in use\n")),
                            Contains(StartsWith(R"({"TotalBusyTime":)")))));
}

}  // namespace
