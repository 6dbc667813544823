#!/usr/bin/env bash
# A packager's build: configures and builds the source tree in a scratch directory with
#   cmake -S SOURCE -B SCRATCH -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
# and the given compiler, nothing else (no preset, no GoogleTest, the default generator), then
# checks that it compiled at -O3 without -Werror and that the program it made runs.
# Usage: plain_release.sh SOURCE_DIR COMPILER VERSION. Exit 77 (skip) without the compiler.
set -euo pipefail
source_dir=$1
compiler=$2
version=$3

if ! command -v "$compiler" >/dev/null; then
  echo "SKIP: no $compiler"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The packager's environment, not this build's: no flags or compiler choice carried in.
env -u CXXFLAGS -u CPPFLAGS -u LDFLAGS -u CXX -u CMAKE_GENERATOR -u CMAKE_BUILD_TYPE \
  cmake -S "$source_dir" -B "$scratch/b" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_COMPILER="$compiler" >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; exit 1; }
if grep -qi "gtest" "$scratch/b/CMakeCache.txt"; then
  echo "FAIL: the configure looked for GoogleTest with BUILD_TESTING=OFF"
  exit 1
fi
cmake --build "$scratch/b" -j 8 >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; exit 1; }

commands=$scratch/b/compile_commands.json
grep -q -- "-O3" "$commands" || { echo "FAIL: not compiled at -O3"; exit 1; }
if grep -q -- "-Werror" "$commands"; then
  echo "FAIL: compiled with -Werror"
  exit 1
fi
if [[ -e $scratch/b/velto_tests || -e $scratch/b/velto_e2e ]]; then
  echo "FAIL: tests built with BUILD_TESTING=OFF"
  exit 1
fi
got=$("$scratch/b/velto" --version)
if [[ $got != "velto $version" ]]; then
  echo "FAIL: velto --version printed '$got', not 'velto $version'"
  exit 1
fi
warnings=$(grep -c "warning:" "$scratch/build.log" || true)
echo "plain Release build with $compiler: ok ($warnings compiler warnings, none an error)"
