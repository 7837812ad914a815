// Points one imported function of one module somewhere else for a while:
//
//   const auto redirect = REDIRECT_IMPORT(module, Sleep, [](auto real, DWORD ms) { real(ms / 2);
//   });
//
// The handler gets the function that was in place, then the call's arguments. Redirections of one
// function stack, and must end in reverse order. One use of the macro can be in force only once at
// a time. Begin and end a redirection while no other thread is calling the function.
#pragma once

#include <windows.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// The module argument for the running executable.
inline constexpr HMODULE kThisProgram = nullptr;

class ImportRedirect {
 public:
  // Stores the function in place in `previous` first. Throws when the module has no such import.
  ImportRedirect(HMODULE module, const char* name, void* replacement, void** previous,
                 std::shared_ptr<void> handlerOwner);
  ImportRedirect(ImportRedirect&& other) noexcept;
  ~ImportRedirect();

 private:
  void** slot;
  void* original;
  std::shared_ptr<void> handler;
};

// Redirections that end together, last first.
class ImportRedirects {
 public:
  ImportRedirects() = default;
  ImportRedirects(ImportRedirects&&) = default;
  ~ImportRedirects() {
    while (!redirects.empty()) redirects.pop_back();
  }

  void Add(ImportRedirect redirect) { redirects.push_back(std::move(redirect)); }

 private:
  std::vector<ImportRedirect> redirects;
};

namespace detail {

template <std::size_t Size>
struct ImportName {
  constexpr ImportName(const char (&name)[Size]) { std::copy_n(name, Size, text); }
  char text[Size];
};

template <ImportName Name, class Result, class... Args>
struct Import {
  template <class Handler>
  static ImportRedirect Redirect(HMODULE module, Handler handler) {
    static Handler* active;
    static void* previous;
    if (active) throw std::logic_error(std::string(Name.text) + " is already redirected here");

    const std::shared_ptr<Handler> owner(new Handler(std::move(handler)), [](Handler* ended) {
      delete ended;
      active = nullptr;
    });
    active = owner.get();
    Result (*const thunk)(Args...) = [](Args... args) -> Result {
      return (*active)(reinterpret_cast<Result (*)(Args...)>(previous), args...);
    };
    return ImportRedirect(module, Name.text, reinterpret_cast<void*>(thunk), &previous, owner);
  }
};

template <ImportName Name, class Result, class... Args>
Import<Name, Result, Args...> ImportOf(Result (*)(Args...));

}  // namespace detail
}  // namespace standin

#define REDIRECT_IMPORT(module, function, ...) \
  decltype(standin::detail::ImportOf<#function>(&function))::Redirect(module, __VA_ARGS__)
