# Shared by the scripts beside it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

export WINEPREFIX=$root/build/wine
export WINEDEBUG=${WINEDEBUG:--all}
# With Wine's debugger on, a program that crashes often exits with 0.
export WINEDLLOVERRIDES="mscoree,mshtml,winedbg.exe="
# Wine takes its file-name encoding and its ANSI code page from the locale.
export LC_ALL=C.UTF-8

# Without the preloader, a Wine process now and then finds its fixed addresses taken and fails to
# start.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 wine64-preloader cmake ninja-build
  nlohmann-json3-dev libvalijson-dev googletest)

# Installs those of the given Debian packages that are missing.
install_packages() {
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    stop_for_packages "$@"
  fi
  local package missing=() sudo=()
  for package; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  grep -qx 'ID=debian' /etc/os-release || stop_for_packages "${missing[@]}"

  ((EUID == 0)) || sudo=(sudo)
  echo "Installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

stop_for_packages() {
  echo "Packages are installed only on Debian. This needs Debian 12's: $*" >&2
  exit 1
}

# build PRESET [TARGET...]
build() {
  local preset=$1
  shift
  (cd "$root" && cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" ${1:+--target "$@"})
}

stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w
}

# Keeps the prefix's Wine up until the calling script ends, with the stand-in driver in place.
# Wine's background processes get no stream of ours, since its reader would wait for them.
start_wine() {
  mkdir -p "$WINEPREFIX"
  # Scripts take turns at the prefix, because each stops its Wine.
  exec 9>"$root/build/wine.lock"
  flock 9
  stop_wine
  trap stop_wine EXIT
  local log=$root/build/wine.log
  if ! { wineserver -p && wineboot; } </dev/null >"$log" 2>&1 9>&-; then
    cat "$log" >&2
    exit 1
  fi
  cp "$root/build/windows/bin/ZEL-Driver.sys" "$WINEPREFIX/drive_c/windows/system32/drivers/"
}

# run_windows_program TARGET [ARGUMENT...]: installs and builds only what that program needs.
run_windows_program() {
  local target=$1
  shift
  install_packages "${windows_packages[@]}" >&2
  build windows "$target" >&2
  start_wine
  wine "$root/build/windows/bin/$target.exe" "$@"
}
