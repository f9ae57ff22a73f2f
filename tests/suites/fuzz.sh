#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short while on a copy of its committed seed
# corpus; fails on any crash, sanitizer report or broken property.
#
# Clang 16 is the oldest clang whose C++23 support runs libstdc++ 12's <expected>, which only opens up
# when __cpp_concepts says 202002L; clang 16 implements what it needs but still reports 201907L, so the
# macro is raised here.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
seconds=${QUORVEL_FUZZ_SECONDS:-45}
build=build-fuzz

CXX=clang++-16 CC=clang-16 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_APP=OFF -DQUORVEL_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-U__cpp_concepts -D__cpp_concepts=202002L -Wno-builtin-macro-redefined" >/dev/null
cmake --build "$build" --target json_text_reader_fuzz command_args_fuzz -j 4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in json_text_reader command_args; do
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  cp tests/fuzz/seeds/$target/* "$work/$target/corpus/"
  echo "fuzzing $target for ${seconds}s"
  if ! "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/$target/artifacts/" "$work/$target/corpus" \
      >"$work/$target/log" 2>&1; then
    echo "$target: the fuzzer found a fault:"
    tail -n 60 "$work/$target/log"
    for artifact in "$work/$target/artifacts"/*; do
      [[ -e "$artifact" ]] || continue
      echo "input ($(basename "$artifact")), base64:"
      base64 -w 0 "$artifact"; echo
    done
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$work/$target/log" || true
  fi
done
exit $status
