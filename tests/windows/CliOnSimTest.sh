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
# - while another program holds a port (PortHolder.exe), the tool fails on it
#   as a port another program holds;
# - Ctrl-C (Wine hands SIGINT to a console program as Ctrl-C) to a tool
#   waiting for a unit that never answers: the unit gets the close request
#   and the tool ends with failure, saying so;
# - a remote Get (rfc2217://) through ser2net in front of a unit.
#   CliOnSimTest.sh PREFIX WINE KESTRO_CLI_EXE KESTRO_SIM PORT_HOLDER_EXE
# WINE runs a Windows program in the Wine prefix PREFIX (the build's wine-run,
# or wine itself).
set -euo pipefail
export WINEPREFIX="$1"
wine="$2"
cli="$3"
sim="$4"
holder="$5"

fail() { echo "FAIL: $*" >&2; exit 1; }
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -f "$WINEPREFIX"/dosdevices/com{7,9,10,12}
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
# The prefix exists before its ports are named. The Wine server started here
# writes where this program does; when it ends it lists, as Wine's own debug
# output, the objects still open (the ports' among them), which says nothing
# about the test.
"$wine" cmd /c exit 0 2>/dev/null

# Starts a unit with the options given and offers its pseudo-terminal (the
# first line it prints) to Wine as the COM port named first.
start_unit() {
  local port="$1"
  shift
  start_sim "$@"
  ln -sfn "$pty" "$WINEPREFIX/dosdevices/$port"
}
# Starts a unit with the options given; pty names its pseudo-terminal.
start_sim() {
  local out
  exec {out}< <(exec "$sim" --quiet "$@")
  pids+=("$!")
  read -r pty <&"$out" || fail "kestro-sim did not start"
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
# The Windows programs record into the inventory's SQLite file as well: the
# unit is found by the value set, in the record its last row holds.
cli inventory find center1_port=51002 >found.txt || fail "inventory find"
grep -q '^1 unit with center1_port = 51002' found.txt || fail "the inventory holds no row of the set: $(cat found.txt)"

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

# Waits until FILE has a line with TEXT, or fails saying WHAT after 300 s
# (a limit for a hang, not a timing: the line comes or never will).
wait_for_line() {
  local file="$1" text="$2" what="$3" lines tailer
  exec {lines}< <(exec timeout 300 tail -n +1 -F "$file" 2>/dev/null)
  tailer=$!
  grep -q -m 1 -F -- "$text" <&"$lines" || fail "$what"
  kill "$tailer" 2>/dev/null || true
  exec {lines}<&-
}

# Windows lets one program at a time open a port; Wine keeps that rule for
# files only, not for devices such as the pseudo-terminals here, so the port
# another program holds is one Wine backs with a file.
: >held.port
ln -sfn "$work/held.port" "$WINEPREFIX/dosdevices/com10"
coproc HOLDER { exec "$wine" "$holder" '\\.\COM10' 2>&1; }
holder_pid=$HOLDER_PID holder_out=${HOLDER[0]} holder_in=${HOLDER[1]}
read -r held <&"$holder_out" || held=""
[ "${held%$'\r'}" = held ] || fail "PortHolder.exe did not take COM10: $held"
if cli --port COM10 get busy.par 2>busy.err; then
  fail "a get on a port another program holds succeeded"
fi
cat busy.err
grep -q 'COM10.*another program holds the port' busy.err || fail "a busy port is not told apart"
exec {holder_in}>&-
wait "$holder_pid" || fail "PortHolder.exe failed"

start_unit com9 --mute --rx-log mute.rx --trace mute.trace
# Connecting again and again (at most 100 times, 2 s each), the tool is
# still at it when the Ctrl-C comes.
"$wine" "$cli" --port COM9 --retries 100 get muted.par 2>interrupted.err &
tool=$!
# The mute unit still takes the switch command: its trace shows it ('<-').
wait_for_line mute.trace ' <- ' "the switch command never came"
# Wine hands SIGINT to a console program as Ctrl-C. The tool sends the close
# request and ends with failure.
kill -INT "$tool"
status=0
wait "$tool" || status=$?
cat interrupted.err
[ "$status" = 1 ] || fail "an interrupted get ended with status $status"
grep -q 'interrupted; the close request was sent' interrupted.err || fail "the interrupt is not told"
[[ "$(od -An -tx1 mute.rx | tr -d ' \n')" == *aa020600b2bb ]] || fail "the unit did not get the close request last"
# A remote Get: ser2net (a Linux program) offers a unit's pseudo-terminal
# over RFC 2217 on a loopback port, which the tool names as rfc2217://.
ser2net="$(PATH="$PATH:/usr/sbin:/usr/local/sbin" command -v ser2net)" || fail "ser2net is not installed (scripts/deps installs it)"
listening() { awk -v port="$(printf ':%04X' "$1")" '$4 == "0A" && substr($2, length($2) - 4) == port { found = 1 } END { exit !found }' /proc/net/tcp; }
# A port below the range the system hands out to connections, not in use now.
while :; do
  port=$((20000 + RANDOM % 12000))
  listening "$port" || break
done
cp unit.rec remote.rec  # the record set above
start_sim --state remote.rec
"$ser2net" -n -u -P "$work/ser2net.pid" -Y "connection: &remote#  accepter: telnet(rfc2217),tcp,127.0.0.1,$port#  connector: serialdev,$pty,115200n81,local#  options:#    mdns: false" >ser2net.log 2>&1 &
pids+=("$!")
# ser2net reports nothing when it listens: its socket shows in the system's
# table (300 s is a limit for a hang).
export -f listening
timeout 300 bash -c 'until listening "$1"; do sleep 0.1; done' _ "$port" || fail "ser2net did not listen on $port: $(cat ser2net.log)"
cli --port "rfc2217://127.0.0.1:$port" get remote.par || fail "the remote get"
cmp remote.par remote.rec || fail "the remote get read something else than the unit holds"

echo "get, set, read-back, missing, pulled and busy ports, Ctrl-C on Wine's COM ports and a remote get done"
