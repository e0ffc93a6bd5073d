# Sourced by the scripts that picture the window program on a private X server.
#
# start_private_display FOLDER WAITER starts Xvfb (on a free display it picks itself) and the
# openbox window manager with their files in FOLDER, exports DISPLAY, and sets `server` and `wm`
# to their pids; the caller stops both by them. It returns once openbox manages windows (WAITER
# is the wait-for-window-manager program): a window mapped before that may never be shown.
# Non-zero when either does not start, with the reason on standard error.
start_private_display() {
  local folder=$1 waiter=$2 fd display
  mkdir -p "$folder"
  chmod 700 "$folder"
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x800x24 -nolisten tcp 2>"$folder/xvfb.log" &
  server=$!
  if ! read -r -t 20 display <&"$fd"; then
    exec {fd}<&-
    echo "Xvfb did not start (see $folder/xvfb.log)" >&2
    return 1
  fi
  exec {fd}<&-
  export DISPLAY=":$display"
  XDG_CONFIG_HOME="$folder" XDG_CACHE_HOME="$folder" openbox --sm-disable >"$folder/openbox.log" 2>&1 &
  wm=$!
  "$waiter" 20
}

# ends_within PID SECONDS: whether the background job PID ends within SECONDS, with its exit
# status then. A program closed by the picture taker saves its settings and ends; one that
# does not is left for the caller to stop.
ends_within() {
  local pid=$1 tenths=$(($2 * 10))
  while ((tenths-- > 0)); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return; }
    sleep 0.1
  done
  return 1
}
