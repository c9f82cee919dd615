#!/usr/bin/env bash
# kestro-cli.exe under Wine against kestro-sim, the simulated unit (a Linux
# program: it needs pseudo-terminals), on pseudo-terminals that Wine offers
# as COM ports:
# - Get into a file, an edit, Set with read-back: the unit stores exactly the
#   file, a second Get reads it back, and the unit is left out of
#   configuration mode;
# - a port that is not there fails with its name and says so;
# - a unit pulled during Get (the unit closes its port) fails as a port
#   that disappeared, on a port numbered above 9 (\\.\COM12);
# - while a tool holds a port (it waits for a unit that never answers),
#   another fails on it as a port another program holds;
# - Ctrl-C (Wine hands SIGINT to a console program as Ctrl-C) to the tool
#   still waiting: the unit gets the close request and the tool ends with
#   failure, saying so.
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
sims=()
cleanup() {
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -f "$WINEPREFIX/dosdevices/com7" "$WINEPREFIX/dosdevices/com9" "$WINEPREFIX/dosdevices/com12"
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
"$wine" cmd /c exit 0  # the prefix exists before its ports are named

# Starts a unit with the options given and offers its pseudo-terminal (the
# first line it prints) to Wine as the COM port named first.
start_unit() {
  local port="$1"
  shift
  local out
  exec {out}< <(exec "$sim" --quiet "$@")
  sims+=("$!")
  read -r pty <&"$out" || fail "kestro-sim did not start"
  ln -sfn "$pty" "$WINEPREFIX/dosdevices/$port"
}
cli() {
  echo "+ kestro-cli $*"
  "$wine" "$cli" "$@"
}

start_unit com7 --state unit.rec --trace unit.trace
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
grep -q 'the port does not exist' missing.err || fail "a missing port is not told apart"
[ ! -e missing.par ] || fail "a failed get left a file"

start_unit com12 --unplug-on 3
if cli --port COM12 get pulled.par 2>pulled.err; then
  fail "a get from a unit pulled on the way succeeded"
fi
cat pulled.err
grep -q 'the port disappeared' pulled.err || fail "a pulled unit is not told as such"

start_unit com9 --mute --rx-log mute.rx --trace mute.trace
"$wine" "$cli" --port COM9 get muted.par 2>interrupted.err &
tool=$!
# Once the unit has read the switch command, the tool waits for its answer.
timeout 300 tail -n +1 -F mute.trace 2>/dev/null | grep -q -m 1 ' <- ' || fail "the switch command never came"
if cli --port COM9 get busy.par 2>busy.err; then
  fail "a get on a port another program holds succeeded"
fi
cat busy.err
grep -q 'another program holds the port' busy.err || fail "a busy port is not told apart"
kill -INT "$tool"
status=0
wait "$tool" || status=$?
cat interrupted.err
[ "$status" = 1 ] || fail "an interrupted get ended with status $status"
grep -q 'interrupted; the close request was sent' interrupted.err || fail "the interrupt is not told"
[[ "$(xxd -p mute.rx | tr -d '\n')" == *aa020600b2bb ]] || fail "the unit did not get the close request last"
echo "get, set, read-back, missing, pulled and busy ports and Ctrl-C on Wine's COM ports done"
