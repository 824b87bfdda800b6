#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing.
# Sourced by demo.sh and test.sh; extra packages may be passed as arguments.
mw_ensure_packages() {
  local wanted=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev
                libgtest-dev libgmock-dev libbenchmark-dev libsodium-dev
                fonts-wqy-microhei fonts-arphic-uming fonts-arphic-ukai "$@")
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}
