// The part of the OS layer that speaks in Windows types.
#pragma once

#include <windows.h>

#include <string>

#include "OsLayer.h"
#include "UniqueHandle.h"

// The last error as a result. Error 1 would read as RET_SUCCESS, so it gives RET_FAILURE.
ReturnStatus_t os_last_error();

// Empty for a text that is not valid UTF-16.
std::string os_to_utf8(std::wstring_view text);

// The value's bytes up to the first zero, whatever its type.
ReturnStatus_t os_read_registry_string(HKEY root, const char* subKey, const char* valueName,
                                       char** text);

// The vectors end with a null. Arguments are joined by five blanks and never quoted, so callers can
// rely on their own quoting. A command line or environment beyond 1024 bytes gives RET_NO_MEMORY.
//
// os_create_process skips the first argument, and a null environment passes on the caller's. The
// handles that it hands out are closed by os_terminate_process or os_wait_process, whatever their
// result. These three may give a system error code.
ReturnStatus_t os_create_process(const char* application, const char* const* arguments,
                                 const char* const* environment, PROCESS_INFORMATION* process);
ReturnStatus_t os_terminate_process(PROCESS_INFORMATION* process);
ReturnStatus_t os_wait_process(PROCESS_INFORMATION* process);
// Starts the command and does not watch it.
ReturnStatus_t os_run_command(const char* command, const char* const* arguments);

// Logical processors are numbered through all groups. The table is built once, by whichever of
// these comes first on any thread.
void os_init_processor_groups();
ReturnStatus_t os_get_group_affinity(std::uint32_t processor, GROUP_AFFINITY* affinity);
ReturnStatus_t os_set_thread_affinity(std::uint32_t processor);
