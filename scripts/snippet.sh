#!/usr/bin/env bash
# Prints a snippet of the README or the guide (docs/): the fenced block after the page's
# <!-- snippet: NAME --> marker. The tests build and run what the pages show from here, so
# that a page and its check cannot drift apart (scripts/check-docs.py checks that a name shown
# on two pages is the same block on both, and that every snippet is taken by some test).
#   scripts/snippet.sh NAME             the whole block
#   scripts/snippet.sh --commands NAME  a command block but its last line: what builds
#   scripts/snippet.sh --program NAME   its last line without its comment: what starts the
#                                       program, which a check starts under its own harness
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

part=all
case "${1:-}" in
  --commands) part=commands; shift ;;
  --program) part=program; shift ;;
esac
(( $# == 1 )) || { echo "usage: $0 [--commands | --program] NAME" >&2; exit 2; }
name=$1

mapfile -t pages < <(cd "$root" && { echo README.md; find docs -name '*.md' | sort; })
block=$(cd "$root" && awk -v name="$name" '
  $0 ~ "^[ \t]*<!-- snippet: " name " -->[ \t]*$" { marked = 1; next }
  marked && !inside && /^[ \t]*$/ { next }
  marked && !inside && /^[ \t]*```/ { inside = 1; match($0, /^[ \t]*/); indent = RLENGTH; next }
  marked && !inside { marked = 0; next }
  inside && /^[ \t]*```[ \t]*$/ { found = 1; exit }
  inside { print substr($0, indent + 1) }
  END { exit found ? 0 : 1 }' "${pages[@]}") \
  || { echo "$0: no snippet \"$name\" in README.md or docs/" >&2; exit 1; }

case "$part" in
  all) printf '%s\n' "$block" ;;
  commands) printf '%s\n' "$block" | sed '$d' ;;
  program) printf '%s\n' "$block" | tail -n 1 | sed 's/[[:space:]]*#.*$//' ;;
esac
