#!/usr/bin/env bash
# Installs what is missing, checks the format of every C++ file, then builds and runs every test twice: in the normal build and in an
# AddressSanitizer + UndefinedBehaviorSanitizer build, where any sanitizer report fails the run.
# A third, ThreadSanitizer build runs the tests of drawing on worker threads and cancelling (the
# targets in tsan_targets, their tests labelled `threads`), where any report fails the run too.
# All builds treat warnings as errors. The normal build also compiles the benchmark (not part of the
# default build) so that it keeps up with the code.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

echo "== format =="
# Every C++ file as .clang-format lays it out; the list comes from git where there is a checkout.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find src tests bench -name '*.cpp' -o -name '*.h')
fi
clang-format --dry-run --Werror "${sources[@]}"

jobs="$(nproc)"
run_suite() {
  local dir="$1"; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  if [ "$dir" = build ]; then
    cmake --build "$dir" -j"$jobs" --target morvanes_bench
  fi
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

echo "== normal build =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANES_WERROR=ON

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# Debug keeps every assertion; -O1 inlines the vector kernels' wrappers and the deep loops, without
# which the window tests that draw thousands of passes run fifty times slower than in the normal
# build. GCC 12 at -O1 under the sanitizers warns of uninitialised members inside <regex> and
# <functional> that are initialised: that one warning is checked by the normal build alone.
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1 -Wno-maybe-uninitialized" \
  -DMORVANES_SANITIZE=ON -DMORVANES_WERROR=ON

echo "== ThreadSanitizer build (tests labelled threads) =="
# Test programs whose tests draw on worker threads; each labels those tests `threads`.
tsan_targets=(render_test palette_png_test plane_drawing_test circle_drawing_test random_starts_test)
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANES_SANITIZE=thread -DMORVANES_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target "${tsan_targets[@]}"
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L threads --no-tests=error
