#!/bin/sh
# Builds Quarvel and starts it. Arguments are passed to the program: the
# first may name a project file to open. Without arguments the sample
# project opens; it is written on the first run into the user's data folder
# (${XDG_DATA_HOME:-~/.local/share}/Veltrano/Quarvel/Sample), never into the
# checkout.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "$#" -gt 0 ]; then
    cmake --build "$BUILD_DIR" --target Quarvel
    exec "$BUILD_DIR/src/apps/quarvel/Quarvel" "$@"
fi
cmake --build "$BUILD_DIR" --target Quarvel QuarvelSample
sample=$("$BUILD_DIR/tools/sample/QuarvelSample" --if-missing)
exec "$BUILD_DIR/src/apps/quarvel/Quarvel" "$sample"
