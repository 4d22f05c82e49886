#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the benchmark suite and prints a table of median, min and max over several runs.
#   bench/run.sh [BUILD_DIR] [RUNS]      e.g.  cmake --build build && bench/run.sh build
exec python3 "$(dirname "$0")/run.py" "$@"
