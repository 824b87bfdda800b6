#!/usr/bin/env bash
# Builds the terminal (Release) and starts it in demo/, a working folder made
# from data/ on the first run. Files you changed in demo/ are never
# overwritten. With no display the terminal runs headless and writes
# demo/snapshot.png.
set -euo pipefail
cd "$(dirname "$0")"
. tools/ensure-packages.sh
mw_ensure_packages

jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMW_TESTS=OFF >/dev/null
cmake --build build -j "$jobs"

# demo/ takes every file of data/ it does not have yet.
mkdir -p demo
(cd data && find . -type f) | while read -r f; do
  if [ ! -e "demo/$f" ]; then
    mkdir -p "demo/$(dirname "$f")"
    cp "data/$f" "demo/$f"
  fi
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running headless; the screen goes to demo/snapshot.png"
  script=$(mktemp)
  trap 'rm -f "$script"' EXIT
  printf 'wait 3\nsnapshot snapshot.png\nquit\n' > "$script"
  QT_QPA_PLATFORM=offscreen build/mwclient --workdir demo --script "$script"
  echo "Wrote demo/snapshot.png"
else
  exec build/mwclient --workdir demo
fi
