// The failures that the module reports to its host, and that the host may throw back.
// The JSON library's and the standard library's exceptions can reach the host as well: the
// former for a text that is not JSON, or that nests more than 1000 levels deep.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Yzo {

// The code that the module pairs with each class.
inline constexpr std::int32_t kGeneralError = 1;            // YzoException
inline constexpr std::int32_t kFrameworkError = 100;        // FrameworkException
inline constexpr std::int32_t kInvalidArgumentError = 400;  // InvalidArgumentException
inline constexpr std::int32_t kJsonError = 600;             // JsonException
inline constexpr std::int32_t kProviderError = 50000;       // ProviderException

class YzoException : public std::runtime_error {
 public:
  YzoException(const std::string& message, std::int32_t errorCode)
      : std::runtime_error(message), code(errorCode) {}

  std::int32_t code;
};

struct FrameworkException : YzoException {
  using YzoException::YzoException;
};

struct ProviderException : YzoException {
  using YzoException::YzoException;
};

struct InvalidArgumentException : FrameworkException {
  using FrameworkException::FrameworkException;
};

struct JsonException : FrameworkException {
  using FrameworkException::FrameworkException;
};

// The module creates none of the following; a host throws them from IFramework, with any code.

struct LimitExceededException : FrameworkException {
  using FrameworkException::FrameworkException;
};

struct TimeoutException : FrameworkException {
  using FrameworkException::FrameworkException;
};

struct AccessDeniedException : FrameworkException {
  using FrameworkException::FrameworkException;
};

struct ProviderNotFoundException : FrameworkException {
  using FrameworkException::FrameworkException;
};

}  // namespace Yzo
