// A child process that writes down how it was started, or that waits to be terminated.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main() {
  if (std::strstr(GetCommandLineA(), "--linger")) Sleep(60'000);
  char first[16] = "", second[16] = "";
  GetEnvironmentVariableA("FIRST", first, sizeof first);
  GetEnvironmentVariableA("SECOND", second, sizeof second);

  std::FILE* report = std::fopen("launch.tmp", "w");
  std::fprintf(report, "[%s] %s %s", GetCommandLineA(), first, second);
  std::fclose(report);
  return std::rename("launch.tmp", "launch.txt");
}
