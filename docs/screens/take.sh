#!/usr/bin/env bash
# Screenshots of the window on screens of several sizes and scales, with and
# without the trace pane, under Xvfb (no window manager, so no frame):
#   docs/screens/take.sh [build folder]
# Each picture is the whole screen, named <width>x<height>-<scale %>-<trace|notrace>.png;
# the window's size and place are printed for each.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
kestro="$(cd "${1:-$here/../../build}" && pwd)/ui/kestro"
display=:57
for screen in ${SCREENS:-1366x768:1 1920x1080:1.5 2560x1440:2 1024x600:1}; do
  size="${screen%%:*}" scale="${screen##*:}"
  percent="$(awk "BEGIN { print int($scale * 100) }")"
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp &
  xvfb=$!
  for _ in $(seq 100); do DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  for pane in notrace trace; do
    work="$(mktemp -d)"
    [ "$pane" = trace ] && printf '[trace]\nshown=1\nheight=180\n' > "$work/kestro.ini"
    (cd "$work" && DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$kestro" 2>/dev/null) &
    app=$!
    DISPLAY="$display" timeout 30 xdotool search --sync --onlyvisible --name 'Kestro' >/dev/null
    sleep 1
    name="$size-$percent-$pane"
    # The window itself is the largest of the program's windows with that name.
    echo "$name: $(for id in $(DISPLAY="$display" xdotool search --onlyvisible --name 'Kestro'); do
      eval "$(DISPLAY="$display" xdotool getwindowgeometry --shell "$id")"
      echo "$((WIDTH * HEIGHT)) ${WIDTH}x${HEIGHT} at $X,$Y"
    done | sort -n | tail -1 | cut -d' ' -f2-)"
    DISPLAY="$display" import -window root "$here/$name.png"
    kill "$app"; wait "$app" 2>/dev/null || true
    rm -rf "$work"
  done
  kill "$xvfb"; wait "$xvfb" 2>/dev/null || true
done

# The status line after a failed Get on a connected unit (kestro-sim sends
# a record of 501 bytes only): the status text whole, the reason cut beside it, the
# open link named, the serial panel greyed. At the designed size and at 150 %.
sim="$(dirname "$kestro")/../tools/kestro-sim/kestro-sim"
for screen in 1366x768:1 1920x1080:1.5; do
  size="${screen%%:*}" scale="${screen##*:}"
  percent="$(awk "BEGIN { print int($scale * 100) }")"
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp &
  xvfb=$!
  for _ in $(seq 100); do DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  work="$(mktemp -d)"
  "$sim" --quiet --record-bytes 501 --link "$work/dtu" > /dev/null &
  simpid=$!
  for _ in $(seq 100); do [ -e "$work/dtu" ] && break; sleep 0.1; done
  printf '[serial]\ncom=%s\nbaudrate=0\nstopbit=1\nparitybit=0\nconf=++++++\n' "$work/dtu" > "$work/kestro.ini"
  (cd "$work" && DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$kestro" 2>/dev/null) &
  app=$!
  DISPLAY="$display" timeout 30 xdotool search --sync --onlyvisible --name 'Kestro' >/dev/null
  sleep 1
  id="$(DISPLAY="$display" xdotool search --onlyvisible --name 'Kestro' | tail -1)"
  DISPLAY="$display" xdotool windowfocus "$id" key F2
  sleep 2
  DISPLAY="$display" xdotool windowfocus "$id" key F5
  sleep 5
  DISPLAY="$display" import -window root "$here/$size-$percent-status-connected.png"
  kill "$app" "$simpid"; wait "$app" "$simpid" 2>/dev/null || true
  rm -rf "$work"
  kill "$xvfb"; wait "$xvfb" 2>/dev/null || true
done
