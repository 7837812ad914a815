// The wrappers that need only the standard library.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "OsLayer.h"

namespace {

// A larger size is a negative number that went through a conversion.
constexpr std::uint64_t kLargestSize = std::numeric_limits<std::int64_t>::max();

std::size_t LengthWithin(const char* text, std::size_t limit) {
  return std::find(text, text + limit, '\0') - text;
}

}  // namespace

void* os_malloc(std::uint64_t size) { return std::malloc(size); }
void os_free(void* block) { std::free(block); }
void* os_realloc(void* block, std::uint64_t size) { return std::realloc(block, size); }

void* os_malloc_zeroed(std::uint64_t size) { return std::calloc(1, size); }

OsPtr<char> os_copy_text(std::string_view text) {
  OsPtr<char> copy = os_new<char>(text.size());
  if (copy) text.copy(copy.get(), text.size());
  return copy;
}

ReturnStatus_t os_memset_s(void* destination, std::uint64_t destinationSize, int,
                           std::uint64_t count) {
  if (!destination) return RET_NULL_POINTER;
  if (destinationSize > kLargestSize) return RET_INVALID_PARAM;
  std::memset(destination, 0, std::min(count, destinationSize));
  return count <= destinationSize ? RET_SUCCESS : RET_INVALID_PARAM;
}

ReturnStatus_t os_memcpy_s(void* destination, std::uint64_t destinationSize, const void* source,
                           std::uint64_t count) {
  if (destinationSize > kLargestSize) return RET_INVALID_PARAM;
  if (count == 0) return RET_SUCCESS;
  if (!destination) return RET_NULL_POINTER;
  if (!source || count > destinationSize) {
    std::memset(destination, 0, destinationSize);
    return source ? RET_INVALID_PARAM : RET_NULL_POINTER;
  }
  std::memcpy(destination, source, count);
  return RET_SUCCESS;
}

void os_ignore_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned,
                                 std::uintptr_t) {}

std::uint64_t os_strlen(const char* text) { return std::strlen(text); }
int os_strcmp(const char* a, const char* b) { return std::strcmp(a, b); }
int os_strncmp(const char* a, const char* b, std::uint64_t count) {
  return std::strncmp(a, b, count);
}
std::int32_t os_atol(const char* text) { return static_cast<std::int32_t>(std::atol(text)); }
const char* os_strchr(const char* text, char character) { return std::strchr(text, character); }
const char* os_strrchr(const char* text, char character) { return std::strrchr(text, character); }

char* os_strncpy(char* destination, const char* source, std::uint32_t n) {
  if (!destination) return nullptr;
  std::uint32_t length = 0;
  for (; source && length < n && source[length]; ++length) destination[length] = source[length];
  destination[length] = '\0';
  return destination;
}

char* os_strcat(char* destination, std::uint32_t destinationSize, const char* source) {
  if (!destination || destinationSize == 0) return destination;
  const std::size_t used = LengthWithin(destination, destinationSize);
  if (source && used + std::strlen(source) < destinationSize) {
    std::strcpy(destination + used, source);
  } else {
    destination[0] = '\0';
  }
  return destination;
}

int os_vsnprintf(char* buffer, std::uint32_t size, const char* format, std::va_list arguments) {
  if (!buffer || size == 0 || !format) return -1;
  const int length = std::vsnprintf(buffer, size, format, arguments);
  return length >= 0 && static_cast<std::uint32_t>(length) < size ? length : -1;
}

int os_snprintf(char* buffer, std::uint32_t size, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const int length = os_vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  return length;
}

int os_sscanf(const char* text, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const int fields = std::vsscanf(text, format, arguments);
  va_end(arguments);
  return fields;
}

int os_printf(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const int length = os_vprintf(format, &arguments);
  va_end(arguments);
  return length;
}

int os_fprintf(std::FILE* stream, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const int length = os_vfprintf(stream, format, &arguments);
  va_end(arguments);
  return length;
}

int os_vprintf(const char* format, std::va_list* arguments) {
  return std::vprintf(format, *arguments);
}
int os_vfprintf(std::FILE* stream, const char* format, std::va_list* arguments) {
  return std::vfprintf(stream, format, *arguments);
}
int os_fclose(std::FILE* stream) { return std::fclose(stream); }
int os_fflush(std::FILE* stream) { return std::fflush(stream); }
int os_fgetc(std::FILE* stream) { return std::fgetc(stream); }
int os_setvbuf(std::FILE* stream, char* buffer, int mode, std::uint64_t size) {
  return std::setvbuf(stream, buffer, mode, size);
}
std::uint64_t os_fread(void* buffer, std::uint64_t size, std::uint64_t count, std::FILE* stream) {
  return std::fread(buffer, size, count, stream);
}
std::uint64_t os_fwrite(const void* buffer, std::uint64_t size, std::uint64_t count,
                        std::FILE* stream) {
  return std::fwrite(buffer, size, count, stream);
}
char* os_fgets(char* buffer, int size, std::FILE* stream) {
  return std::fgets(buffer, size, stream);
}
int os_fputs(const char* text, std::FILE* stream) { return std::fputs(text, stream); }
int os_fseek(std::FILE* stream, std::int32_t offset, int origin) {
  return std::fseek(stream, offset, origin);
}
std::int64_t os_ftell(std::FILE* stream) { return std::ftell(stream); }

std::int64_t os_time(std::int64_t* seconds) {
  const std::int64_t now = std::time(nullptr);
  if (seconds) *seconds = now;
  return now;
}

ReturnStatus_t os_free_string_array(char*** array, std::uint32_t count) {
  if (!array || !*array || count == 0) return RET_FAILURE;
  std::for_each_n(*array, count, os_free);
  os_free(*array);
  *array = nullptr;
  return RET_SUCCESS;
}
