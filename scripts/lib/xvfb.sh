# A private X server for the scripts (sourced, not run): Xvfb of 1920 x 1080 at depth 24
# (depth 8 has no GLX), no TCP, on a display number it picks itself, so that runs side by side
# do not meet.
#
#   start_xvfb NAME   starts it and exports DISPLAY; XVFB_PID is its process. Returns 1, with
#                     a line on standard error that begins with NAME, when it gave no display
#                     within 15 s.
#   stop_xvfb         ends it and waits for it; nothing when none runs.
#
# The caller stops it, usually from its EXIT trap.

XVFB_PID=""

start_xvfb() {
  local name=$1 display_file
  display_file=$(mktemp)
  # Xvfb writes its display number to descriptor 3 once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 150); do
    [ -s "$display_file" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    rm -f "$display_file"
    stop_xvfb
    echo "$name: Xvfb gave no display" >&2
    return 1
  fi
  DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
  export DISPLAY
  rm -f "$display_file"
}

stop_xvfb() {
  [ -n "$XVFB_PID" ] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}
