#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds everything and starts the game on the generated
# default data set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBM_TESTS=OFF -DBM_BENCH=OFF
cmake --build build --parallel "$(nproc)"
if [ ! -x build/game/brindlemoor ]; then
  echo "The game executable is not built yet (build/game/brindlemoor)." >&2
  exit 1
fi
exec build/game/brindlemoor
