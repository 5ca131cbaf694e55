#!/usr/bin/env bash
# Runs games from the packages engine_package_game made, as players get them: each artefact
# unpacked in a fresh folder, the game started from another working folder (/), its top row
# checked, then Esc (or the page's Close button on the web) must end it with status 1.
#
#   scripts/check-packages.sh [options] <packages folder> <name>=<top row>...
#     --game-check PROGRAM   harness/game_check (the desktop and Windows artefacts)
#     --frame-text PROGRAM   harness/web/frame_text (the web artefacts)
#     --fresh-debian DIR     also run each Linux bundle in a minimal Debian made there once by
#                            debootstrap (a root with none of the game's libraries) and kept
#     --wine PROGRAM         Wine (e.g. /usr/bin/wine); each .zip then runs in a Wine prefix
#                            of its own, made new for it
#     --end esc|close        how a game is ended: Esc (the default) or the close button (the
#                            window's, the page's), for a game that Esc does not end (the demo)
#
# For each name, what the folder holds of:
#   <name>-<version>-linux.tar.gz   run from where it is unpacked, and in the fresh Debian
#   <name>_<version>_<arch>.deb     its Depends name Debian's SDL2; unpacked and run from there
#   <name>-<version>-windows.zip    its .exe imports no compiler runtime DLL; run in a new prefix
#   <name>-<version>-web.zip        served from a plain static server, in Chromium and Firefox
# Each game gets a save folder of its own (XDG_DATA_HOME, a new browser profile), so that a
# game counting its runs shows its first. Exit status 0 when every artefact ran, else 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game_check="" frame_text="" debian="" wine="" end=esc
while [[ "${1:-}" == --* ]]; do
  case "$1" in
    --game-check) game_check=$(realpath "$2") ;;
    --frame-text) frame_text=$(realpath "$2") ;;
    --fresh-debian) debian=$(realpath -m "$2") ;;
    --wine) wine=$(command -v "$2") ;;
    --end) end=$2 ;;
    *) echo "check-packages: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
(( $# >= 2 )) || { echo "usage: $0 [options] <packages folder> <name>=<top row>..." >&2; exit 2; }
packages=$(cd "$1" && pwd)
shift
python=${PYTHON:-/usr/bin/python3}
work=$(mktemp -d "${TMPDIR:-/tmp}/engine-packages.XXXXXX")
trap 'rm -rf "$work"' EXIT
checked=0

say() { echo "check-packages: $*"; }
one() { compgen -G "$packages/$1" | head -n 1 || true; }

# A minimal Debian of the machine's own release, made once: no X, no SDL, no C++ library
# beyond what apt itself needs.
fresh_debian() {
  [[ -f "$debian/.made" ]] && return
  local suite mirror
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  [[ -n "$mirror" ]] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list)
  rm -rf "$debian"
  debootstrap --variant=minbase "$suite" "$debian" "$mirror" >"$debian.log" 2>&1 ||
    { tail -n 20 "$debian.log" >&2; exit 1; }
  touch "$debian/.made"
}

# The program inside the fresh Debian: a mount namespace of its own with /proc (the asset
# folder is read from /proc/self/exe), the display's abstract socket (no X files needed).
chroot_launcher() {
  cat >"$work/in-debian" <<'EOF'
#!/bin/sh
# in-debian <program inside the root>
exec unshare -m -- /bin/sh -c '
  mount -t proc proc "$0/proc" &&
  exec chroot "$0" /usr/bin/env -i DISPLAY="$1" HOME=/root XDG_DATA_HOME="$2" PATH=/usr/bin:/bin \
    /bin/sh -c "cd / && exec \"\$0\"" "$3"' "@ROOT@" "$DISPLAY" "/tmp/saves-$$" "$1"
EOF
  sed -i "s|@ROOT@|$debian|" "$work/in-debian"
  chmod +x "$work/in-debian"
}

linux_bundle() {
  local name=$1 row=$2 tarball=$3 fresh="$work/$name-linux"
  mkdir -p "$fresh"
  tar -xzf "$tarball" -C "$fresh"
  (cd / && XDG_DATA_HOME="$fresh/saves" "$game_check" "$fresh/$name/$name" "$row" "$end")
  if [[ -n "$debian" ]]; then
    fresh_debian
    local inside="/opt/engine-packages-$$"
    rm -rf "${debian:?}$inside"
    mkdir -p "$debian$inside"
    tar -xzf "$tarball" -C "$debian$inside"
    [[ -x "$work/in-debian" ]] || chroot_launcher
    # A root without X's locale data (libx11-data, there with libX11 on every Debian with a
    # display) has windows without titles: found by their class.
    ENGINE_GAME_LAUNCHER="$work/in-debian" ENGINE_GAME_CHECK_BY_CLASS=1 \
      "$game_check" "$inside/$name/$name" "$row" "$end"
    rm -rf "${debian:?}$inside" "$debian"/tmp/saves-*
    say "$name: the Linux bundle ran in a minimal Debian without its libraries"
  fi
}

debian_package() {
  local name=$1 row=$2 deb=$3 fresh="$work/$name-deb"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ "$depends" == *libsdl2-2.0-0* ]] ||
    { echo "check-packages: $deb depends on \"$depends\", not on Debian's SDL2" >&2; exit 1; }
  dpkg-deb -x "$deb" "$fresh"
  (cd / && XDG_DATA_HOME="$fresh/saves" "$game_check" "$fresh/usr/games/$name" "$row" "$end")
  say "$name: the .deb depends on $depends"
}

windows_zip() {
  local name=$1 row=$2 zip=$3 fresh="$work/$name-windows"
  mkdir -p "$fresh"
  (cd "$fresh" && cmake -E tar xf "$zip")
  local runtime
  runtime=$(x86_64-w64-mingw32-objdump -p "$fresh/$name/$name.exe" | sed -n 's/^\tDLL Name: //p' |
    grep -iE 'libstdc|libgcc|libwinpthread' || true)
  [[ -z "$runtime" ]] ||
    { echo "check-packages: $name.exe needs the compiler's runtime: $runtime" >&2; exit 1; }
  [[ -n "$wine" ]] || { echo "check-packages: $zip needs --wine" >&2; exit 1; }
  # A Wine prefix of its own, made for this game: no DLL of any earlier run in it, nor any
  # save. Its server is ended with the check, by the prefix it serves.
  local prefix="$fresh/prefix"
  WINEPREFIX="$prefix" WINEDEBUG=-all "$(dirname "$wine")/wineboot" -i >/dev/null 2>&1 || true
  printf '#!/bin/sh\nexport WINEPREFIX="%s" WINEDEBUG=-all\nexec "%s" "$@"\n' "$prefix" "$wine" \
    >"$fresh/wine-run"
  chmod +x "$fresh/wine-run"
  local status=0
  (cd / && ENGINE_GAME_LAUNCHER="$fresh/wine-run" \
    "$game_check" "$fresh/$name/$name.exe" "$row" "$end") || status=$?
  WINEPREFIX="$prefix" "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
  (( status == 0 )) || exit 1
  say "$name: the Windows zip ran in a new Wine prefix"
}

web_zip() {
  local name=$1 row=$2 zip=$3 fresh="$work/$name-web" pids=() failed=0
  mkdir -p "$fresh"
  (cd "$fresh" && cmake -E tar xf "$zip")
  [[ -f "$fresh/index.html" ]] || { echo "check-packages: $zip has no index.html at its top" >&2; exit 1; }
  for browser in chromium firefox; do
    "$python" "$root/harness/web/web_game_check.py" --frame-text "$frame_text" \
      --browser "$browser" --static "$fresh" "$row" "$end" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  (( failed == 0 )) || exit 1
}

for game in "$@"; do
  name=${game%%=*} row=${game#*=}
  if tarball=$(one "$name-*-linux.tar.gz") && [[ -n "$tarball" ]]; then
    linux_bundle "$name" "$row" "$tarball"; checked=$((checked + 1))
  fi
  deb_name=$(echo "$name" | tr 'A-Z_' 'a-z-')
  if deb=$(one "${deb_name}_*.deb") && [[ -n "$deb" ]]; then
    debian_package "$name" "$row" "$deb"; checked=$((checked + 1))
  fi
  if zip=$(one "$name-*-windows.zip") && [[ -n "$zip" ]]; then
    windows_zip "$name" "$row" "$zip"; checked=$((checked + 1))
  fi
  if zip=$(one "$name-*-web.zip") && [[ -n "$zip" ]]; then
    web_zip "$name" "$row" "$zip"; checked=$((checked + 1))
  fi
done
(( checked > 0 )) || { echo "check-packages: no package of $* in $packages" >&2; exit 1; }
say "$checked artefacts ran"
