#!/usr/bin/env bash
# Builds the plug-in and runs it in GNU Octave on a sample grey image: prints
# what it computed and writes build/qorvel_demo.png, the planes side by side.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install_deps.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --target qorvel_mex -j"$(nproc)"
cd "$root"
octave-cli --no-gui --norc --no-history --eval "run('examples/demo.m')"
