// All that the framework needs from Windows.
#pragma once

#include <string>
#include <thread>

namespace Yzo {

// The full path of this module in the ANSI code page. Throws YzoException.
std::string GetModulePath();

// One string of a file's version resource in the ANSI code page; empty where there is none.
std::string QueryVersionString(const std::string& path, const std::string& key);

std::string AnsiToUtf8(const std::string& text);

// Takes over a thread that its owner cannot wait for. The module stays loaded until the thread has
// ended, even if the host unloads it first.
void JoinInBackground(std::thread thread) noexcept;

}  // namespace Yzo
