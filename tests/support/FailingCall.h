#pragma once

#include "ImportRedirect.h"

// How many calls were made to fail, for a test whose outcome would not show it.
inline int injectedFailures = 0;

// Makes one of this program's imports fail with a result and a last error while in scope.
#define FAIL_CALL(function, result, error) FAIL_NTH_CALL(0, function, result, error)

// The same for only its nth call from now, counted from 1.
#define FAIL_NTH_CALL(nth, function, result, error)                                            \
  REDIRECT_IMPORT(standin::kThisProgram, function,                                             \
                  [=, calls = 0](auto real, auto... args) mutable -> decltype(real(args...)) { \
                    if (++calls != (nth) && (nth) != 0) return real(args...);                  \
                    ++injectedFailures;                                                        \
                    SetLastError(error);                                                       \
                    return result;                                                             \
                  })
