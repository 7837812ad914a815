#pragma once

#include <cwctype>
#include <string_view>

namespace standin {

// Matches without regard to case. `anyText` stands for any run of characters, `anyOne` for one.
inline bool Matches(std::wstring_view pattern, std::wstring_view text, wchar_t anyText,
                    wchar_t anyOne = 0) {
  for (; !pattern.empty() && pattern[0] != anyText;
       pattern.remove_prefix(1), text.remove_prefix(1)) {
    if (text.empty()) return false;
    if (pattern[0] != anyOne && pattern[0] != text[0] &&
        std::towlower(pattern[0]) != std::towlower(text[0]))
      return false;
  }
  if (pattern.empty()) return text.empty();
  for (std::size_t skipped = 0; skipped <= text.size(); ++skipped) {
    if (Matches(pattern.substr(1), text.substr(skipped), anyText, anyOne)) return true;
  }
  return false;
}

}  // namespace standin
