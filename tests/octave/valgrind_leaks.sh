#!/usr/bin/env bash
# Leak check of the plug-in inside GNU Octave:
#
#   bash tests/octave/valgrind_leaks.sh BUILD_DIR [FEW MANY]
#
# runs the calls of error_path_calls.m (every message of qorvel, valid calls)
# FEW and MANY rounds (100 and 300 by default) in octave-cli under valgrind's
# leak checker, and compares what is lost. It fails when anything lost from a
# stack that passes through BUILD_DIR/qorvel.mex grows with the number of
# rounds, or when valgrind sees a memory error in a stack through it. Octave
# loses some memory of its own at exit, the same in both runs; it is
# reported, not judged. Takes a few minutes.
set -euo pipefail
build=$(cd "${1:?usage: valgrind_leaks.sh BUILD_DIR [FEW MANY]}" && pwd)
few=${2:-100}
many=${3:-300}
here=$(cd "$(dirname "$0")" && pwd)
mex="$build/qorvel.mex"
[ -f "$mex" ] || { echo "no $mex: build the plug-in first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Octave loads libhwy (through GraphicsMagick), which times itself with RDTSCP
# when it is loaded. valgrind cannot run that instruction on a CPU that does
# not report it, so a stand-in timer is preloaded; nothing else calls it.
printf 'unsigned long long _ZN3hwy8platform15TimerResolutionEv(void) { return 1; }\n' > "$work/hwy_timer.c"
cc -shared -fPIC -o "$work/hwy_timer.so" "$work/hwy_timer.c"

run() {
  local rounds=$1
  LD_PRELOAD="$work/hwy_timer.so" valgrind --leak-check=full --show-leak-kinds=definite,possible \
    --num-callers=60 --keep-debuginfo=yes --log-file="$work/valgrind-$rounds.log" \
    octave-cli --no-gui --norc --no-history \
    --eval "addpath('$build'); addpath('$here'); error_path_calls ($rounds, 8); disp ('rounds done')" \
    > "$work/octave-$rounds.out" 2>&1 || { cat "$work/octave-$rounds.out" "$work/valgrind-$rounds.log" >&2; exit 1; }
  grep -q "rounds done" "$work/octave-$rounds.out" || { cat "$work/octave-$rounds.out" >&2; exit 1; }
}

# Bytes of the loss records of one kind ("definitely", with the blocks they
# hold, or "possibly"), all of them or only those whose stack holds the
# plug-in. Octave unloads the plug-in before exit: --keep-debuginfo keeps its
# frames named.
lost() {
  local log=$1 kind=$2 only_plugin=$3
  sed -E 's/^==[0-9]+== ?//' "$log" | awk -v kind="$kind" -v mex="$mex" -v only="$only_plugin" '
    function flush() { if (in_record && (!only || plugin)) total += bytes; in_record = 0; plugin = 0 }
    $0 ~ "are " kind " lost in loss record" {
      flush(); in_record = 1; bytes = $1; gsub(",", "", bytes); next
    }
    /^$/ { flush(); next }
    in_record && index($0, mex) { plugin = 1 }
    END { flush(); print total + 0 }'
}

# Memory errors (invalid accesses, uninitialised values, mismatched frees)
# whose stack holds the plug-in.
errors_through_plugin() {
  sed -E 's/^==[0-9]+== ?//' "$1" | awk -v mex="$mex" '
    /^(Invalid|Conditional jump|Use of uninitialised|Syscall param|Mismatched|Source and destination)/ {
      in_error = 1; plugin = 0; next
    }
    /^$/ { if (in_error && plugin) count++; in_error = 0; next }
    in_error && index($0, mex) { plugin = 1 }
    END { print count + 0 }'
}

start=$SECONDS
run "$few"
run "$many"
printf 'valgrind leak check of %s, %s and %s rounds of error_path_calls (%d s)\n' "$mex" "$few" "$many" \
  $((SECONDS - start))
printf '%-28s %14s %14s\n' "bytes lost" "$few rounds" "$many rounds"
failed=0
for kind in definitely possibly; do
  for scope in 1 0; do
    a=$(lost "$work/valgrind-$few.log" $kind $scope)
    b=$(lost "$work/valgrind-$many.log" $kind $scope)
    label="$kind, $([ $scope = 1 ] && echo "through qorvel.mex" || echo "all")"
    printf '%-28s %14s %14s\n' "$label" "$a" "$b"
    if [ $scope = 1 ] && [ "$b" -gt "$a" ]; then failed=1; fi
  done
done
for rounds in "$few" "$many"; do
  errors=$(errors_through_plugin "$work/valgrind-$rounds.log")
  printf 'memory errors through qorvel.mex in %s rounds: %s\n' "$rounds" "$errors"
  if [ "$errors" -gt 0 ]; then failed=1; fi
done
if [ $failed = 1 ]; then
  echo "FAILED: memory errors, or losses that grow with the number of calls, through qorvel.mex" >&2
  grep -B2 -A40 "$mex" "$work/valgrind-$many.log" | head -200 >&2
  exit 1
fi
echo "ok: no memory error, and nothing lost through qorvel.mex grows with the number of calls"
