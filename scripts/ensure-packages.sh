#!/usr/bin/env bash
# Installs the Debian packages from scripts/packages.txt that are missing.
# Asks dpkg first; runs apt-get only when something is missing (with sudo when not root).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

missing=()
while read -r package _; do
  [[ -z "$package" || "$package" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done <"$here/packages.txt"

(( ${#missing[@]} == 0 )) && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
sudo=()
(( EUID != 0 )) && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
