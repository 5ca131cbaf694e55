# Sourced by the checks of the guide's commands (scripts/consumers.sh, scripts/test-windows.sh):
# a game's folder, its files and its commands exactly as the README and docs/ show them
# (scripts/snippet.sh), run as written in folders of the check's own. A check takes three
# liberties, and no other:
#   - a command snippet's last line starts the game: the check starts that program under its
#     own harness (game_check, web_game_check) instead (guide_program names it);
#   - /path/to/engine is this tree, and FetchContent's GIT_TAG main is the commit under test;
#   - nproc answers the suite's job cap, as the machine is shared.
# Set before use: guide_root (this tree), guide_work (the check's folder), guide_jobs; and
# guide_commit before taking a snippet that names GIT_TAG main.

# guide_take <name>...: the named snippets into $guide_work/snippets/<name>, placeholders
# filled in. Call it before anything hides the tree.
guide_take() {
  mkdir -p "$guide_work/snippets"
  local name
  for name in "$@"; do
    "$guide_root/scripts/snippet.sh" "$name" \
      | sed -e "s#/path/to/engine#$guide_root#g" -e "s#GIT_TAG main)#GIT_TAG ${guide_commit:-main})#" \
      >"$guide_work/snippets/$name"
  done
}

# guide_game <folder> <CMakeLists snippet> [<file>=<snippet>...]: a game's folder with the
# pages' main.cpp (game-main), that CMakeLists.txt and any further files from snippets.
guide_game() {
  local folder=$1 lists=$2 file
  shift 2
  mkdir -p "$folder"
  cp "$guide_work/snippets/game-main" "$folder/main.cpp"
  cp "$guide_work/snippets/$lists" "$folder/CMakeLists.txt"
  for file in "$@"; do
    cp "$guide_work/snippets/${file#*=}" "$folder/${file%%=*}"
  done
}

# guide_run <folder> <commands snippet> [all]: the snippet's commands in the folder, each as
# written, in one shell (an export holds for the lines after it), HOME being
# $guide_work/home; without "all" the last line, which starts the game, is left out. Its
# output goes to <folder>.log, shown when a command fails.
guide_run() {
  local folder=$1 name=$2 commands
  if [[ "${3:-}" == all ]]; then
    commands=$(cat "$guide_work/snippets/$name")
  else
    commands=$(sed '$d' "$guide_work/snippets/$name")
  fi
  mkdir -p "$guide_work/home"
  (cd "$folder" && HOME="$guide_work/home" bash -c "set -euo pipefail
    nproc() { echo $guide_jobs; }
    $commands") >"$folder.log" 2>&1 || {
    echo "guide: the commands of the snippet $name failed in $folder:" >&2
    cat "$folder.log" >&2
    return 1
  }
}

# guide_program <commands snippet>: the program its last line starts, without a leading
# "wine" (a Windows check starts it under its own launcher).
guide_program() {
  local line
  line=$(tail -n 1 "$guide_work/snippets/$1" | sed 's/[[:space:]]*#.*$//')
  echo "${line#wine }"
}

# guide_tree_copy <folder>: this tree as git sees it, uncommitted changes and new files
# included, for the pages' commands that run in the engine's clone.
guide_tree_copy() {
  mkdir -p "$1"
  git -C "$guide_root" ls-files -z --cached --others --exclude-standard \
    | tar -C "$guide_root" --null --files-from=- --ignore-failed-read -cf - 2>/dev/null \
    | tar -C "$1" -xf -
}
