#!/usr/bin/env bash
# Builds the terminal (Release) and starts it in demo/, a working folder made
# from data/ on the first run, beside the local quote server (stopped again
# when the terminal exits). Files you changed in demo/ are never
# overwritten. With no display the terminal runs headless and writes
# demo/snapshot.png.
set -euo pipefail
cd "$(dirname "$0")"
. tools/ensure-packages.sh
mw_ensure_packages

# Both programs run in Beijing time, as the markets are quoted, whatever the
# machine's own zone.
export TZ=CST-8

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

# The local quote server, with the demo user created once. The terminal's
# km.cfg gets the password in clear this one time; the terminal stores it
# protected after the first login.
demo_password="${MW_DEMO_PASSWORD:-demo8001}"
if [ ! -e demo/quote-users.txt ]; then
  printf '%s\n' "$demo_password" | build/quote-server --add-user demo --users demo/quote-users.txt
  if ! grep -q '^PWD=' demo/km.cfg; then
    awk -v pwd="$demo_password" '{ print } /^UID=/ { printf "PWD=%s\r\n", pwd }' demo/km.cfg > demo/km.cfg.new
    mv demo/km.cfg.new demo/km.cfg
  fi
fi
build/quote-server --listen 127.0.0.1:8001 --http 127.0.0.1:8080 --users demo/quote-users.txt &
server_pid=$!
script=""
cleanup() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  if [ -n "$script" ]; then rm -f "$script"; fi
}
trap cleanup EXIT
sleep 0.5
if ! kill -0 "$server_pid" 2>/dev/null; then
  echo "quote-server did not start (is 127.0.0.1:8001 taken?)" >&2
  exit 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running headless; the screen goes to demo/snapshot.png"
  script=$(mktemp)
  printf 'wait 3\nsnapshot snapshot.png\nquit\n' > "$script"
  QT_QPA_PLATFORM=offscreen build/mwclient --workdir demo --script "$script"
  echo "Wrote demo/snapshot.png"
else
  build/mwclient --workdir demo
fi
