// Processes and processor groups.
#include <algorithm>
#include <array>

#include "OsWindows.h"

namespace {

// A command line or an environment block. A zero always follows what was appended.
class TextBlock {
 public:
  [[nodiscard]] bool Append(std::string_view text) {
    if (length + text.size() >= bytes.size()) return false;
    length += text.copy(&bytes[length], text.size());
    return true;
  }

  [[nodiscard]] bool AppendArguments(const char* const* arguments) {
    for (; arguments && *arguments; ++arguments) {
      if (!Append("     ") || !Append(*arguments)) return false;
    }
    return true;
  }

  [[nodiscard]] bool AppendEnvironment(const char* const* entries) {
    for (; entries && *entries; ++entries) {
      // An empty entry would end the block and drop those after it.
      if (**entries && !Append({*entries, os_strlen(*entries) + 1})) return false;
    }
    return true;
  }

  char* Data() { return bytes.data(); }

 private:
  std::array<char, 1024> bytes{};
  std::size_t length = 0;
};

// Closes both handles of a process when it goes out of scope.
struct ProcessHandles {
  explicit ProcessHandles(const PROCESS_INFORMATION& info)
      : process(info.hProcess), thread(info.hThread) {}
  KernelHandle process;
  KernelHandle thread;
};

struct ProcessorGroupInfo_t {
  std::int8_t group = -1;  // -1 marks an empty entry
  std::uint32_t firstProcessor = 0;
  std::uint32_t processorCount = 0;
};
using ProcessorGroupTable = std::array<ProcessorGroupInfo_t, 32>;

const ProcessorGroupTable& ProcessorGroups() {
  static const ProcessorGroupTable table = [] {
    ProcessorGroupTable groups;
    const WORD count = std::min<WORD>(GetActiveProcessorGroupCount(), groups.size());
    std::uint32_t first = 0;
    for (WORD group = 0; group < count; ++group) {
      groups[group] = {static_cast<std::int8_t>(group), first, GetActiveProcessorCount(group)};
      first += groups[group].processorCount;
    }
    return groups;
  }();
  return table;
}

}  // namespace

ReturnStatus_t os_create_process(const char* application, const char* const* arguments,
                                 const char* const* environment, PROCESS_INFORMATION* process) {
  if (!process) return RET_NULL_POINTER;
  *process = {};
  TextBlock commandLine, variables;
  if (arguments && *arguments && !commandLine.AppendArguments(arguments + 1)) return RET_NO_MEMORY;
  if (!variables.AppendEnvironment(environment)) return RET_NO_MEMORY;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  const BOOL created = CreateProcessA(
      application, commandLine.Data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
      environment ? variables.Data() : nullptr, nullptr, &startup, process);
  return created ? RET_SUCCESS : os_last_error();
}

ReturnStatus_t os_run_command(const char* command, const char* const* arguments) {
  if (!command) return RET_FAILURE;
  TextBlock commandLine;
  if (!commandLine.Append(command) || !commandLine.AppendArguments(arguments)) return RET_NO_MEMORY;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.Data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return RET_FAILURE;
  }
  const ProcessHandles unwatched(process);
  return RET_SUCCESS;
}

ReturnStatus_t os_terminate_process(PROCESS_INFORMATION* process) {
  const ProcessHandles handles(*process);
  return TerminateProcess(process->hProcess, 0) ? RET_SUCCESS : os_last_error();
}

ReturnStatus_t os_wait_process(PROCESS_INFORMATION* process) {
  const ProcessHandles handles(*process);
  if (WaitForSingleObject(process->hProcess, INFINITE) == WAIT_FAILED) return os_last_error();
  DWORD exitCode = 0;
  return GetExitCodeProcess(process->hProcess, &exitCode) ? RET_SUCCESS : RET_FAILURE;
}

void os_init_processor_groups() { ProcessorGroups(); }

ReturnStatus_t os_get_group_affinity(std::uint32_t processor, GROUP_AFFINITY* affinity) {
  for (const ProcessorGroupInfo_t& entry : ProcessorGroups()) {
    if (processor < entry.firstProcessor) continue;
    const std::uint32_t index = processor - entry.firstProcessor;
    if (index >= entry.processorCount) continue;
    *affinity = {KAFFINITY{1} << index, static_cast<WORD>(entry.group), {}};
    return RET_SUCCESS;
  }
  return RET_FAILURE;
}

ReturnStatus_t os_set_thread_affinity(std::uint32_t processor) {
  GROUP_AFFINITY affinity;
  if (os_get_group_affinity(processor, &affinity) != RET_SUCCESS ||
      !SetThreadGroupAffinity(GetCurrentThread(), &affinity, nullptr)) {
    return RET_FAILURE;
  }
  Sleep(1);  // lets the thread move
  return RET_SUCCESS;
}
