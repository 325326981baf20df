#!/bin/sh
# Builds Quarvel (only the program) and starts it. Arguments are passed to
# the program: the first may name a project file to open.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --target Quarvel
exec "$BUILD_DIR/src/apps/quarvel/Quarvel" "$@"
