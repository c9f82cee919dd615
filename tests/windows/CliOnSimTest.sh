#!/usr/bin/env bash
# kestro-cli.exe under Wine against kestro-sim, the simulated unit (a Linux
# program: it needs pseudo-terminals), on a pseudo-terminal that Wine offers
# as COM7: Get into a file, an edit, Set with read-back; the unit stores
# exactly the file, a second Get reads it back, and the unit is left out of
# configuration mode. A port that is not there fails with its name.
#   CliOnSimTest.sh PREFIX WINE KESTRO_CLI_EXE KESTRO_SIM
# WINE runs a Windows program in the Wine prefix PREFIX (the build's wine-run,
# or wine itself).
set -euo pipefail
export WINEPREFIX="$1"
wine="$2"
cli="$3"
sim="$4"

fail() { echo "FAIL: $*" >&2; exit 1; }
work="$(mktemp -d)"
cleanup() {
  [ -n "${SIM_PID:-}" ] && kill "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null
  rm -f "$WINEPREFIX/dosdevices/com7"
  rm -rf "$work"
}
trap cleanup EXIT

# The unit prints its pseudo-terminal as its first line.
coproc SIM { exec "$sim" --quiet --state "$work/unit.rec" --trace "$work/unit.trace"; }
read -r pty <&"${SIM[0]}" || fail "kestro-sim did not start"
"$wine" cmd /c exit 0  # the prefix exists before its ports are named
ln -sfn "$pty" "$WINEPREFIX/dosdevices/com7"

cli() {
  echo "+ kestro-cli $*"
  "$wine" "$cli" "$@"
}
cd "$work"
cli --port COM7 get got.par || fail "get"
[ "$(stat -c %s got.par)" = 690 ] || fail "got.par is no record"
cp got.par edited.par
cli edit edited.par center1_port=51002 || fail "edit"
cmp -s got.par edited.par && fail "the edit changed nothing"
cli --port COM7 set edited.par --verify || fail "set"
cmp unit.rec edited.par || fail "the unit stores something else than was set"
cli --port COM7 get again.par || fail "the second get"
cmp again.par edited.par || fail "the unit gave back something else than was set"
# Every exchange ended with the close request, the last frame the unit took.
last_request="$(grep -- ' <- ' unit.trace | tail -n 1)"
echo "unit's last request: $last_request"
[[ "$last_request" == *' close' ]] || fail "the unit was left in configuration mode"

if cli --port COM8 get missing.par 2>missing.err; then
  fail "a get on a port that is not there succeeded"
fi
cat missing.err
grep -q 'COM8' missing.err || fail "the failure does not name the port"
[ ! -e missing.par ] || fail "a failed get left a file"
echo "get, set and read-back on COM7 done"
