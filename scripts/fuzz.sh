#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs them.
#
#   scripts/fuzz.sh --ci                  every target for a short fixed time (CI)
#   scripts/fuzz.sh [--time S] [target]   every (or one) target for S seconds (default 600)
#   scripts/fuzz.sh --runs N [target]     every (or one) target for N inputs
#   scripts/fuzz.sh --build               build only
#
# Targets: fuzz_sheetfile, fuzz_accountset, fuzz_settings, fuzz_mergetext, fuzz_csv,
# fuzz_xlsx, fuzz_xls.
# Each starts from its seed corpus fuzz/corpus/<name>/ (never written to) and
# keeps what it learns in build-fuzz/corpus/<name>/; a crash leaves its input
# in build-fuzz/artifacts/ and makes the script fail. Turn such an input into
# a test case, fix the fault, then copy the input into the seed corpus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# ccache: objects of another checkout of the same sources are reused.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# A broken "cannot happen" is a crash the fuzzer keeps.
export TAVO_STRICT_ASSERTS=1
build="${TAVO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
mode=time
seconds=600
runs=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) mode=time; seconds="${TAVO_FUZZ_CI_SECONDS:-30}" ;;
    --time) mode=time; seconds="$2"; shift ;;
    --runs) mode=runs; runs="$2"; shift ;;
    --build) mode=build ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) targets+=("$1") ;;
  esac
  shift
done

"$root/scripts/setup.sh"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Release -DTAVO_BUILD_TESTS=OFF -DTAVO_BUILD_BENCH=OFF -DTAVO_BUILD_FUZZ=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELEASE="-O1" -DCMAKE_CXX_FLAGS_RELEASE="-O1" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
cmake --build "$build" -j"$(nproc)" --target fuzzers
[ "$mode" = build ] && exit 0

if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/fuzz_*; do [ -f "$f" ] && [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Files the targets write go to memory when there is a tmpfs: many per second.
work="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
mkdir -p "$build/artifacts"
status=0
for t in "${targets[@]}"; do
  name="${t#fuzz_}"
  seeds="$root/fuzz/corpus/$name"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus" "$seeds"
  args=(-timeout=20 -rss_limit_mb=2560 -max_len=65536 -print_final_stats=1
        -artifact_prefix="$build/artifacts/$t-")
  [ -f "$root/fuzz/$name.dict" ] && args+=(-dict="$root/fuzz/$name.dict")
  if [ "$mode" = runs ]; then args+=(-runs="$runs"); else args+=(-max_total_time="$seconds"); fi
  echo "== $t" >&2
  if ! "$build/fuzz/$t" "${args[@]}" "$corpus" "$seeds" 2>"$build/$t.log"; then
    status=1
    tail -n 60 "$build/$t.log" >&2
    echo "$t: FAILED (log: $build/$t.log)" >&2
  else
    grep -E '^stat::number_of_executed_units|^Done ' "$build/$t.log" >&2 || true
  fi
done
exit $status
