#!/usr/bin/env bash
# The API reference: Debian's doxygen over the public headers (include/engine/*.h) into
# build/api/html/ (open index.html there). Fails, listing each, on a public name without a
# comment, a broken reference or a malformed comment (docs/Doxyfile). CI runs it.
#   scripts/api-docs.sh [folder]    the reference in <folder>/html, build/api by default
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh docs

output=$(realpath -m "${1:-build/api}")
rm -rf "$output"
mkdir -p "$output"
version=$(sed -n 's/^project(engine VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
ENGINE_VERSION=$version ENGINE_API_OUTPUT=$output doxygen docs/Doxyfile \
  || { echo "api-docs: the headers' comments above need mending" >&2; exit 1; }
echo "api-docs: $output/html/index.html"
