// The part of the OS layer that needs no Windows type; OsWindows.h has the rest.
// A wrapper without a comment does what the runtime function of its name does. Every block and
// text that is handed out is the caller's, to be released with os_free.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string_view>

#include "ReturnStatus.h"

void* os_malloc(std::uint64_t size);
void os_free(void* block);
void* os_realloc(void* block, std::uint64_t size);

struct OsFree {
  void operator()(void* block) const { os_free(block); }
};
template <class T>
using OsPtr = std::unique_ptr<T, OsFree>;

void* os_malloc_zeroed(std::uint64_t size);

// A zero-filled plain record followed by `extra` zero bytes; null without memory.
template <class Record>
OsPtr<Record> os_new(std::uint64_t extra = 0) {
  return OsPtr<Record>(static_cast<Record*>(os_malloc_zeroed(sizeof(Record) + extra)));
}

// Makes the block hold `count` elements. A failure leaves it as it was.
template <class T>
bool os_resize(OsPtr<T>& block, std::uint64_t count) {
  T* resized = static_cast<T*>(os_realloc(block.get(), count * sizeof(T)));
  if (!resized) return false;
  block.release();
  block.reset(resized);
  return true;
}

// A terminated copy; null without memory.
OsPtr<char> os_copy_text(std::string_view text);

// Callers can rely on zeros being written whatever `value` is. A count beyond the destination
// zeroes all of the destination and gives RET_INVALID_PARAM.
ReturnStatus_t os_memset_s(void* destination, std::uint64_t destinationSize, int value,
                           std::uint64_t count);

// A null source or a count beyond the destination zeroes the destination.
ReturnStatus_t os_memcpy_s(void* destination, std::uint64_t destinationSize, const void* source,
                           std::uint64_t count);

// An invalid-parameter handler that does nothing. This layer never installs it, because the
// runtime has only one handler for all threads; the bounded operations check their own arguments.
void os_ignore_invalid_parameter(const wchar_t* expression, const wchar_t* function,
                                 const wchar_t* file, unsigned line, std::uintptr_t reserved);

std::uint64_t os_strlen(const char* text);
int os_strcmp(const char* a, const char* b);
int os_strncmp(const char* a, const char* b, std::uint64_t count);
std::int32_t os_atol(const char* text);
const char* os_strchr(const char* text, char character);
const char* os_strrchr(const char* text, char character);
// Copies at most n characters and a terminator, so the destination must hold n + 1 bytes.
char* os_strncpy(char* destination, const char* source, std::uint32_t n);
// Empties the destination where the result would not fit.
char* os_strcat(char* destination, std::uint32_t destinationSize, const char* source);
// Both give -1 where the text was cut to fit; the buffer is terminated either way.
int os_vsnprintf(char* buffer, std::uint32_t size, const char* format, std::va_list arguments);
int os_snprintf(char* buffer, std::uint32_t size, const char* format, ...);
char* os_strtok(char* text, const char* delimiters, char** context);
int os_sscanf(const char* text, const char* format, ...);

int os_printf(const char* format, ...);
int os_vprintf(const char* format, std::va_list* arguments);
int os_fprintf(std::FILE* stream, const char* format, ...);
int os_vfprintf(std::FILE* stream, const char* format, std::va_list* arguments);
// A file opened for writing admits no second opener, and one opened for reading no writer.
std::FILE* os_fopen(const char* path, const char* mode);
int os_fclose(std::FILE* stream);
int os_fflush(std::FILE* stream);
int os_fgetc(std::FILE* stream);
int os_setvbuf(std::FILE* stream, char* buffer, int mode, std::uint64_t size);
std::uint64_t os_fread(void* buffer, std::uint64_t size, std::uint64_t count, std::FILE* stream);
std::uint64_t os_fwrite(const void* buffer, std::uint64_t size, std::uint64_t count,
                        std::FILE* stream);
char* os_fgets(char* buffer, int size, std::FILE* stream);
int os_fputs(const char* text, std::FILE* stream);
int os_fseek(std::FILE* stream, std::int32_t offset, int origin);
std::int64_t os_ftell(std::FILE* stream);

struct LocalTime_t {
  std::uint8_t second;
  std::uint8_t minute;
  std::uint8_t hour;
  std::uint8_t month;
  std::uint16_t year;
  std::uint8_t day;
};

std::int64_t os_time(std::int64_t* seconds);
ReturnStatus_t os_localtime(std::tm* time, const std::int64_t* seconds);
ReturnStatus_t os_get_local_time(LocalTime_t* time);
// The local time, as in "03/07/2025 14:05:09".
ReturnStatus_t os_get_time_string(char** text);
// Milliseconds of the high-resolution counter. May give a system error code.
ReturnStatus_t os_get_time_ms(std::uint64_t* milliseconds);

ReturnStatus_t os_get_product_name(char** text);
ReturnStatus_t os_get_computer_name(char** text);
ReturnStatus_t os_get_installed_memory(std::uint64_t* bytes);
// RET_NO_MEMORY for a directory of 200 characters or more.
ReturnStatus_t os_get_current_dir(char** text);
// The names of a directory's files, to be released with os_free_string_array; null for none.
ReturnStatus_t os_list_files(const char* directory, char*** names, std::int32_t* count);
ReturnStatus_t os_free_string_array(char*** array, std::uint32_t count);

// A recursive mutex that is shared with every opener of its name, in other processes too.
struct OsMutex;
OsMutex* os_open_mutex(const char* name);  // null on failure
void os_lock_mutex(OsMutex* mutex);
void os_unlock_mutex(OsMutex* mutex);
void os_close_mutex(OsMutex* mutex);
