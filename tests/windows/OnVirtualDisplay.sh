#!/usr/bin/env bash
# Runs a command on a virtual display of its own (Xvfb, 1280 x 1024), ended
# with the command. The X server picks a free display number itself and says
# it once it takes clients, so that virtual displays started at the same time
# (other tests, other builds) never meet on one number.
#   OnVirtualDisplay.sh COMMAND [ARGUMENT...]
set -euo pipefail
exec {said}< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
read -r number <&"$said" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
unset XAUTHORITY
"$@"
