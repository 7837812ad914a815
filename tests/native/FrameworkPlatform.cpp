// The framework's Windows calls, for the sanitizer builds.
#include <list>
#include <mutex>

#include "Platform.h"

namespace Yzo {

std::string GetModulePath() { return "C:\\Native\\Module.dll"; }

std::string QueryVersionString(const std::string&, const std::string&) { return {}; }

std::string AnsiToUtf8(const std::string& text) { return text; }

void JoinInBackground(std::thread thread) noexcept {
  static struct JoinedAtExit {
    ~JoinedAtExit() {
      const std::lock_guard lock(mutex);
      for (std::thread& abandoned : threads) abandoned.join();
    }
    std::mutex mutex;
    std::list<std::thread> threads;
  } all;
  const std::lock_guard lock(all.mutex);
  all.threads.push_back(std::move(thread));
}

}  // namespace Yzo
