#!/usr/bin/env bash
# Installs what is missing, then runs seven stages in order, as docs/developing.md lists them:
#   1. the format check (scripts/format.sh --check), then the build, warnings as errors;
#   2. the build-time embedding step alone with the Unix Makefiles generator;
#   3. all CTest tests but the Wayland lane (unit, threads and sockets, the whole program on X11,
#      the package);
#   4. the Wayland lane: a chosen set of the end-to-end tests on a headless weston (label wayland);
#   5. every test again under AddressSanitizer + UndefinedBehaviorSanitizer, the whole program in
#      the end-to-end tests included (the web engine's own processes are not instrumented);
#   6. the build without the toolkit (-DWEBSHELL_GTK=OFF: the portable libraries, the headless
#      backend, the program's portable parts), under ThreadSanitizer, and every test it has:
#      the unit tests and the threaded ones;
#   7. each fuzz target (built alone, with what it needs) for FUZZ_SECONDS (default 60) with
#      libFuzzer, starting from its seed inputs in fuzz/corpus/<target>/ (copied, so the run
#      never writes to the checkout).
# The builds of stages 5 to 7 run at the lowest priority beside the tests of the stages before
# them. Fails as soon as one stage fails. Build folders live under build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

step() { printf '\n=== %s ===\n' "$*"; }

# configure_and_build <dir> [cmake options...]: everything, or only TARGET when it is set.
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELQ_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" ${TARGET:+--target "$TARGET"}
}

step "format, and build (warnings as errors)"
scripts/format.sh --check
configure_and_build build/test

# The later stages' builds run beside the earlier stages' tests, at the lowest priority: the
# end-to-end tests spend most of their time waiting for a window or a page, and the builds take
# only the processor time the tests leave. Each build's output is shown when its stage starts.
has_fuzz_targets() { grep -rqs 'velq_fuzz_target' --include=CMakeLists.txt native webshell; }
rm -f build/*.status
build_later() {
  renice -n 19 -p "$BASHPID" >/dev/null
  local name status
  for name in asan tsan fuzz; do
    status=0
    case $name in
      asan) configure_and_build build/asan -DVELQ_SANITIZE=address -DVELQ_BENCH=OFF ;;
      tsan) configure_and_build build/tsan -DVELQ_SANITIZE=thread -DVELQ_BENCH=OFF -DWEBSHELL_GTK=OFF ;;
      # Warnings are errors in the compilers' builds above; here clang only builds what it fuzzes.
      fuzz) ! has_fuzz_targets || CC=clang CXX=clang++ TARGET=velq-fuzz-targets \
              configure_and_build build/fuzz -DVELQ_FUZZ=ON -DVELQ_BENCH=OFF -DVELQ_WERROR=OFF ;;
    esac >"build/$name.log" 2>&1 || status=$?
    echo "$status" >"build/$name.status"
    [ "$status" = 0 ] || return
  done
}
build_later &
later_builds=$!
trap 'kill "$later_builds" 2>/dev/null || true' EXIT
# built <name>: waits for that stage's build, shows its output, and fails when it failed.
built() {
  while [ ! -e "build/$1.status" ] && kill -0 "$later_builds" 2>/dev/null; do sleep 2; done
  cat "build/$1.log" 2>/dev/null || true
  [ "$(cat "build/$1.status" 2>/dev/null)" = 0 ]
}

# The build above uses Ninja; a newcomer's plain `cmake -S . -B build` gets Makefiles, which
# run the build-time tools differently. The embedded headers alone show that step works.
step "embedded headers with the Unix Makefiles generator"
rm -rf build/makefiles
cmake -S . -B build/makefiles -G "Unix Makefiles" -DVELQ_BENCH=OFF >/dev/null
cmake --build build/makefiles -j "$jobs" --target embedded-headers
rm -rf build/makefiles

step "all tests"
ctest --test-dir build/test -j "$jobs" --output-on-failure -LE wayland

step "end-to-end tests on Wayland (headless weston)"
wayland_started=$SECONDS
ctest --test-dir build/test -j "$jobs" --output-on-failure -L wayland
echo "Wayland lane: $((SECONDS - wayland_started)) s"

step "all tests under AddressSanitizer + UndefinedBehaviorSanitizer"
asan_started=$SECONDS
# Two hung-page tests run in the stage above only: the engine's hang detection, timed on the
# page, misses the tests' bounds at the sanitizers' pace.
asan_skip='RecoveryE2E\.(AHungPage|TheHangDialog)'

built asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/leaks.supp:print_suppressions=0" \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure -E "$asan_skip"
echo "sanitizer stage: $((SECONDS - asan_started)) s"

# One build shows both: that the portable parts need no toolkit (nothing here looks for GTK,
# GLib or WebKit), and that their threads agree under ThreadSanitizer.
step "without the toolkit, under ThreadSanitizer: unit and threaded tests"
tsan_started=$SECONDS
built tsan
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/tsan -j "$jobs" --output-on-failure
echo "toolkit-free stage: $((SECONDS - tsan_started)) s"

if has_fuzz_targets; then
  step "fuzz targets, ${fuzz_seconds} s each"
  built fuzz
  # One target per core at a time: each fuzzes on one thread, so side by side they take the
  # same seconds each in a fraction of the time. A target's lines are printed when it ends.
  fuzz_one() {
    local target=$1 corpus seeds out status=0
    corpus=$(mktemp -d)
    seeds=fuzz/corpus/$(basename "$target")
    [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/
    out=$("$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" 2>&1) || status=$?
    printf 'fuzzing %s\n%s\n' "$(basename "$target")" "$(tail -n 3 <<<"$out")"
    rm -rf "$corpus"
    return "$status"
  }
  export -f fuzz_one
  export fuzz_seconds
  find build/fuzz/fuzz -maxdepth 1 -type f -executable -print0 | sort -z |
    xargs -0 -P "$jobs" -n 1 bash -c 'fuzz_one "$1"' _
fi

step "every test passed"
