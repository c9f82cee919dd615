#!/usr/bin/env bash
# The installer under Wine, in a Wine prefix of its own made afresh: a silent
# install (/S) puts the programs, the Start-menu entry and the uninstaller
# entry with the version in place; the installed programs run from their
# folder with nothing but what the installer brought (no path to the build's
# DLLs); the silent uninstall removes all of it.
# With kestro-sim given, the installed kestro-cli.exe gets and sets a unit
# on COM7 (CliOnSimTest.sh), and the window starts on the offscreen platform.
#   InstallerTest.sh INSTALLER VERSION PREFIX [KESTRO_SIM]
set -euo pipefail
installer="$1"
version="$2"
export WINEPREFIX="$3"
sim="${4:-}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH DISPLAY
rm -rf "$WINEPREFIX"
wineboot --init >/dev/null 2>&1
wineserver --wait

fail() { echo "FAIL: $*" >&2; exit 1; }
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

# The window starts with the installed platform plugins and stays up until
# it is ended; a window that cannot start ends at once with a message.
wineserver --wait
wine "$folder/kestro.exe" -platform offscreen 2>"$WINEPREFIX/window.err" &
window=$!
if timeout 20 wineserver --wait; then
  fail "the window ended at once: $(cat "$WINEPREFIX/window.err")"
fi
wineserver --kill
wait "$window" || true

if [ -n "$sim" ]; then
  "$(dirname "$0")/CliOnSimTest.sh" "$WINEPREFIX" wine "$folder/kestro-cli.exe" "$sim"
fi

# The uninstaller copies itself away and returns at once: wait for Wine's
# processes to end.
wine "$folder/uninstall.exe" /S
wineserver --wait
[ ! -e "$folder" ] || fail "left behind: $(cd "$folder" && find . -type f | head)"
[ ! -e "$start_menu/Kestro.lnk" ] || fail "the Start-menu entry is left"
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller entry is left"
echo "installed, ran and removed"
