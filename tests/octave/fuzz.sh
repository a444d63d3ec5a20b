#!/usr/bin/env bash
# Long fuzz run of the plug-in in GNU Octave:
#
#   bash tests/octave/fuzz.sh BUILD_DIR [CALLS [SEED]]
#
# makes CALLS (100000 by default) random calls of BUILD_DIR/qorvel.mex with
# fuzz_qorvel.m and prints the figures by outcome. A plug-in built with the
# sanitizers gets their runtime preloaded. Fails when a call does not behave
# as predicted, or when octave-cli dies: the same SEED (1 by default) repeats
# the run, and fuzz_qorvel (SEED, CALLS, true) prints every call before it is
# made.
set -uo pipefail
build=$(cd "${1:?usage: fuzz.sh BUILD_DIR [CALLS [SEED]]}" && pwd) || exit 1
calls=${2:-100000}
seed=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$build/qorvel.mex" ] || { echo "no $build/qorvel.mex: build the plug-in first" >&2; exit 1; }

if ldd "$build/qorvel.mex" | grep -q libasan; then
  export LD_PRELOAD=$(c++ -print-file-name=libasan.so)
  export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
octave-cli --no-gui --norc --no-history \
  --eval "addpath('$build'); addpath('$build/tests/octave'); addpath('$here'); fuzz_qorvel ($seed, $calls)"
status=$?
if [ $status -gt 128 ]; then
  echo "octave-cli died of signal $((status - 128)) (seed $seed)" >&2
fi
exit $status
