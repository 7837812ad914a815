#!/usr/bin/env bash
# Checks the format, then builds and tests the Windows build and both sanitizer builds.
source "$(dirname "$0")/common.sh"
cd "$root"

install_packages "${windows_packages[@]}" g++ clang-format

find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror

presets=(windows asan tsan)
for preset in "${presets[@]}"; do
  build "$preset"
done

start_wine
status=0
for preset in "${presets[@]}"; do
  ctest --preset "$preset" --parallel "$(nproc)" || status=1
done
exit $status
