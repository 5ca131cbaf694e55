#!/usr/bin/env bash
# Prints the Python interpreter that a configured build chose for the web harness
# (ENGINE_PYTHON in its cache), so that scripts and tests run the same one.
#   scripts/python.sh <build folder>
set -euo pipefail
(( $# == 1 )) || { echo "usage: $0 <build folder>" >&2; exit 2; }
python=$(sed -n 's/^ENGINE_PYTHON:FILEPATH=//p' "$1/CMakeCache.txt")
[[ -n "$python" ]] || { echo "$0: $1 has no ENGINE_PYTHON" >&2; exit 1; }
echo "$python"
