#!/usr/bin/env bash
# Builds the Debug tree with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test.  ./test.sh --bench builds and runs the benchmarks too;
# ./test.sh --fuzz builds the fuzz targets with clang and runs each briefly.
set -euo pipefail
cd "$(dirname "$0")"
. tools/ensure-packages.sh

bench=0
fuzz=0
for arg in "$@"; do
  case "$arg" in
    --bench) bench=1 ;;
    --fuzz) fuzz=1 ;;
    *) echo "usage: $0 [--bench] [--fuzz]" >&2; exit 2 ;;
  esac
done

extra=()
[ $fuzz -eq 1 ] && extra+=(clang libclang-rt-14-dev)
mw_ensure_packages "${extra[@]}"

# Both programs run in Beijing time, as the markets are quoted (CTest sets it too).
export TZ=CST-8

jobs=${MW_JOBS:-$(nproc 2>/dev/null || echo 4)}
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMW_SANITIZE=ON -DMW_TESTS=ON >/dev/null
cmake --build build/asan -j "$jobs"
(cd build/asan && ctest --output-on-failure -j "$jobs" --timeout 300)

if [ $bench -eq 1 ]; then
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMW_TESTS=OFF -DMW_BENCH=ON >/dev/null
  cmake --build build/bench -j "$jobs"
  for b in build/bench/bench_*; do [ -x "$b" ] && QT_QPA_PLATFORM=offscreen "$b"; done
fi

if [ $fuzz -eq 1 ]; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DMW_TESTS=OFF -DMW_FUZZ=ON >/dev/null
  cmake --build build/fuzz -j "$jobs"
  for f in build/fuzz/fuzz_*; do [ -x "$f" ] && "$f" -max_total_time=60; done
fi
