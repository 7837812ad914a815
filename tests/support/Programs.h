#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

// The path of another file that the build put beside the running program.
inline std::string BesideThisProgram(const char* name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).replace_filename(name).string();
}
