#!/usr/bin/env bash
# The installer under Wine, in a Wine prefix of its own made afresh: a silent
# install (/S) puts the programs, the Start-menu entry and the uninstaller
# entry with the version in place; the installed programs run from their
# folder with nothing but what the installer brought (no path to the build's
# DLLs); the silent uninstall removes all of it.
# The installed window starts with the installed windows platform plugin on
# a virtual display, in the folder the Start-menu entry gives it, and closes
# as a user closes it (Alt+F4), writing its kestro.ini there.
# With kestro-sim given, the installed kestro-cli.exe gets and sets a unit
# on COM7 (CliOnSimTest.sh).
# SqliteCheck.exe, on the installed Qt alone, opens a database with the
# installed SQLite driver.
#   InstallerTest.sh INSTALLER VERSION PREFIX PORT_HOLDER_EXE SQLITE_CHECK_EXE [KESTRO_SIM]
set -euo pipefail
installer="$1"
version="$2"
export WINEPREFIX="$3"
holder="$4"
sqlite_check="$5"
sim="${6:-}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH DISPLAY
rm -rf "$WINEPREFIX"
wineboot --init >/dev/null 2>&1
wineserver --wait

fail() { echo "FAIL: $*" >&2; exit 1; }
# Whatever fails, no Wine program of the prefix outlives the test.
trap 'wineserver -k 2>/dev/null || true' EXIT
# A Windows folder as Linux sees it.
unix_folder() { winepath -u "$(wine cmd /c echo "$1" | tr -d '\r')"; }
# A program's output with Windows line endings as Linux text.
run() { wine "$@" | tr -d '\r'; }

wine "$installer" /S
wineserver --wait
folder="$(unix_folder '%LOCALAPPDATA%')/Programs/Kestro"
[ -f "$folder/kestro.exe" ] || fail "no kestro.exe in $folder"
[ -f "$folder/kestro-cli.exe" ] || fail "no kestro-cli.exe in $folder"
start_menu="$(unix_folder '%APPDATA%')/Microsoft/Windows/Start Menu/Programs"
[ -f "$start_menu/Kestro.lnk" ] || fail "no Start-menu entry in $start_menu"
# It starts the window where the user may write: their documents.
documents="$(wine cmd /c echo '%USERPROFILE%\Documents' | tr -d '\r')"
tr -d '\000' <"$start_menu/Kestro.lnk" | grep -qF "$documents" || fail "the Start-menu entry does not start in $documents"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestro'
wine reg query "$key" /v DisplayVersion | tr -d '\r' | grep -q "REG_SZ *$version\$" \
  || fail "the uninstaller entry has not the version $version"

cli_version="$(run "$folder/kestro-cli.exe" --version)" || fail "kestro-cli.exe --version failed"
cli_version="${cli_version%%$'\n'*}"
echo "$cli_version"
[[ "$cli_version" == "kestro-cli $version"* ]] || fail "kestro-cli.exe --version: $cli_version"
window_version="$(run "$folder/kestro.exe" --version)" || fail "kestro.exe --version failed"
window_version="${window_version%%$'\n'*}"
echo "$window_version"
[[ "$window_version" == "kestro $version"* ]] || fail "kestro.exe --version: $window_version"

# A program beside the installed Qt (a copy in the install folder) loads the
# installed SQL driver.
cp "$sqlite_check" "$folder/SqliteCheck.exe"
(cd "$WINEPREFIX" && run "$folder/SqliteCheck.exe" check.db) || fail "the installed SQLite driver does not work"
rm "$folder/SqliteCheck.exe" "$WINEPREFIX/check.db"

# The window, started as the Start-menu entry starts it, shows on a virtual
# display and ends when closed. Its Wine session is made on that display.
documents_unix="$(winepath -u "$documents")"
mkdir -p "$documents_unix"
rm -f "$documents_unix/kestro.ini"
# No Wine program may run before the window: the session's desktop takes the
# display of the program that starts it.
wineserver --wait
"$(dirname "$0")/OnVirtualDisplay.sh" bash -c '
  set -euo pipefail
  cd "$1"
  wine "$2" 2>"$WINEPREFIX/window.err" &
  window=$!
  # Limits for a hang: the window comes, or it never will.
  ids="$(timeout 300 xdotool search --sync --onlyvisible --name "^Kestro")" \
    || { echo "FAIL: no window: $(cat "$WINEPREFIX/window.err")" >&2; exit 1; }
  read -r id <<<"$ids"
  xdotool windowfocus --sync "$id"
  xdotool key --clearmodifiers alt+F4
  timeout 300 tail --pid="$window" -f /dev/null || { echo "FAIL: the window did not close" >&2; exit 1; }
  wineserver --wait
' _ "$documents_unix" "$folder/kestro.exe"
[ -f "$documents_unix/kestro.ini" ] || fail "the window did not write kestro.ini in $documents"
grep -q '^com=com1' "$documents_unix/kestro.ini" || fail "kestro.ini: $(cat "$documents_unix/kestro.ini")"

if [ -n "$sim" ]; then
  "$(dirname "$0")/CliOnSimTest.sh" "$WINEPREFIX" wine "$folder/kestro-cli.exe" "$sim" "$holder"
fi

# The uninstaller copies itself away and returns at once: wait for Wine's
# processes to end.
wine "$folder/uninstall.exe" /S
wineserver --wait
[ ! -e "$folder" ] || fail "left behind: $(cd "$folder" && find . -type f | head)"
[ ! -e "$start_menu/Kestro.lnk" ] || fail "the Start-menu entry is left"
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller entry is left"
echo "installed, ran and removed"
