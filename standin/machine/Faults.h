#pragma once

#include <string>
#include <string_view>

namespace standin {

// Lets a test fail one call of the stand-in machine, named as Windows names it.
class Faults {
 public:
  void FailOnce(std::string call, int nth = 1) {
    planned = std::move(call);
    callsLeft = nth;
  }

  bool IsPending() const { return callsLeft > 0; }

  bool Strikes(std::string_view call) { return IsPending() && call == planned && --callsLeft == 0; }

 private:
  std::string planned;
  int callsLeft = 0;
};

}  // namespace standin
