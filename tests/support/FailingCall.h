#pragma once

#include "ImportRedirect.h"

// Makes one of this program's imports fail with a result and a last error while in scope.
#define FAIL_CALL(function, result, error)                              \
  REDIRECT_IMPORT(standin::kThisProgram, function, [=](auto, auto...) { \
    SetLastError(error);                                                \
    return result;                                                      \
  })
