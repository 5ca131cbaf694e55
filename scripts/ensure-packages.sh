#!/usr/bin/env bash
# Installs the Debian packages of a package list that are missing.
#   scripts/ensure-packages.sh        scripts/packages.txt: build, tests, benchmarks
#   scripts/ensure-packages.sh web    scripts/packages-web.txt: the web build and its browser
# Asks dpkg first; runs apt-get only when something is missing (with sudo when not root).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

list="$here/packages.txt"
if (( $# > 0 )); then
  list="$here/packages-$1.txt"
  [[ -f "$list" ]] || { echo "$0: no package list $list" >&2; exit 2; }
fi

missing=()
while read -r package _; do
  [[ -z "$package" || "$package" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done <"$list"

(( ${#missing[@]} == 0 )) && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
sudo=()
(( EUID != 0 )) && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
