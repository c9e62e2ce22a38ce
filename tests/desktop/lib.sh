# Shared steps of the desktop trials: each trial script sources this file and
# then calls trial_begin with its name. A trial runs the built program in a
# private desktop session of its own (scripts/session --desktop: its own X
# server, window manager, compositor, tray, session bus, keyring and home),
# drives it with xdotool as a user would and checks what a user sees and what
# the database holds. The session's screen is split into two monitors, A
# (1440x900 at 0,0, the primary one) and B (1920x1080 at 1440,0); a trial
# starts with the pointer in the middle of A.
#
# Environment (set by CTest): PINDORY_BINARY, PINDORY_DESKTOP_CHECKER,
# PINDORY_SOURCE_DIR, PINDORY_SCREENSHOT_DIR. PINDORY_TRIAL_TIMEOUT (seconds,
# default 30) bounds every wait for a condition; PINDORY_TRIAL_TRACE=1 traces
# every step.

set -euo pipefail

# Re-enters the trial inside a fresh desktop session: a session of the test
# run around it is not reused, so every trial has its own home and X server.
if [ -z "${PINDORY_TRIAL_INNER:-}" ]; then
  exec env -u PINDORY_SESSION_INNER PINDORY_TRIAL_INNER=1 \
    "${PINDORY_SOURCE_DIR:?}/scripts/session" --desktop bash "$0" "$@"
fi

if [ -n "${PINDORY_TRIAL_TRACE:-}" ]; then set -x; fi

trial_timeout=${PINDORY_TRIAL_TIMEOUT:-30}

# No X client call may hang a trial: each gets a bound of its own.
xdotool() { timeout 10 xdotool "$@"; }
import() { timeout 20 import "$@"; }

trial_name=""
trial_shots=""
trial_work=""
app_pid=""
app_log=""
app_runs=0

trial_begin() {
  trial_name=$1
  trial_shots="${PINDORY_SCREENSHOT_DIR:?}"
  mkdir -p "$trial_shots"
  rm -f "$trial_shots/$trial_name"-*.png
  trial_work="$XDG_RUNTIME_DIR/trial"
  mkdir -p "$trial_work"
  trap trial_end EXIT
  # A step that fails outside a condition ends the trial with what it saw.
  trap 'fail "a step failed (line $LINENO: $BASH_COMMAND)"' ERR
  # Typing is driven key by key; on a loaded machine a key may stay down
  # longer than the repeat delay, so the keyboard does not repeat unless a
  # trial asks for it.
  xset r off
  read -r mx my mw mh < <(monitor_rect "$(primary_monitor)")
  xdotool mousemove $((mx + mw / 2)) $((my + mh / 2))
  echo "trial $trial_name: display $DISPLAY, home $HOME, monitors $(monitors | tr '\n' ';')"
}

trial_end() {
  local status=$?
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill -TERM "$app_pid" 2>/dev/null || true
    # A program that does not end on its own is ended, so the trial reports
    # rather than waits out the test's time limit.
    local deadline=$((SECONDS + 10))
    while kill -0 "$app_pid" 2>/dev/null && [ -z "$(ps -o stat= -p "$app_pid" | grep Z || true)" ] &&
      [ "$SECONDS" -lt "$deadline" ]; do
      sleep 0.1
    done
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  if [ "$status" -eq 0 ]; then
    echo "trial $trial_name: passed in ${SECONDS}s"
  fi
}

# Prints what the trial saw, keeps a screenshot and ends the trial.
fail() {
  echo "FAILED: $trial_name: $*" >&2
  shot failure || true
  {
    echo "--- windows of the program"
    windows_report
    echo "--- database"
    "$PINDORY_DESKTOP_CHECKER" 2>&1 || true
    if [ -n "$app_log" ]; then
      echo "--- program output ($app_log)"
      tail -n 40 "$app_log" 2>/dev/null || true
    fi
    echo "--- screenshots kept in $trial_shots"
  } >&2
  exit 1
}

note() { echo "  [${SECONDS}s] $*"; }

# Saves the whole screen as <trial>-<name>.png and prints the file's path.
shot() {
  local file="$trial_shots/$trial_name-$1.png"
  import -window root "$file" 2>/dev/null
  echo "$file"
}

# Saves one window as <trial>-<name>.png (quicker than the whole screen) and
# prints the file's path.
shot_window() {
  local file="$trial_shots/$trial_name-$2.png"
  import -window "$1" "$file" 2>/dev/null
  echo "$file"
}

# Polls a condition (a command) until it holds; fails the trial after the
# timeout, naming what it waited for.
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + trial_timeout)) errors=/dev/null
  [ -n "${PINDORY_TRIAL_TRACE:-}" ] && errors=/dev/stderr
  while ! "$@" >/dev/null 2>"$errors"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "waited ${trial_timeout}s for: $what"
    fi
    sleep 0.1
  done
}

# As wait_for, and prints the condition's output once it holds (for a
# condition that finds something: a window, a button).
wait_for_value() {
  local what=$1
  shift
  local deadline=$((SECONDS + trial_timeout)) value
  until value=$("$@" 2>/dev/null); do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "waited ${trial_timeout}s for: $what"
    fi
    sleep 0.1
  done
  echo "$value"
}

# Holds a condition true for a moment: fails when it stops holding within
# the given seconds (for "nothing else happens" checks).
holds_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds + 1))
  while [ "$SECONDS" -lt "$deadline" ]; do
    "$@" >/dev/null 2>&1 || fail "stopped holding: $what"
    sleep 0.1
  done
}

# The program

# Starts the program in the background; extra arguments are VAR=value pairs
# for its environment.
start_app() {
  app_runs=$((app_runs + 1))
  app_log="$trial_work/pindory-$app_runs.log"
  env "$@" "$PINDORY_BINARY" >"$app_log" 2>&1 &
  app_pid=$!
  note "started pindory (pid $app_pid)"
}

# Where each thread of a process stands, for a program that hangs.
stacks() {
  echo "--- threads of pid $1"
  if command -v gdb >/dev/null; then
    timeout 60 gdb -p "$1" -batch -ex "thread apply all bt" 2>/dev/null | grep -E '^(Thread|#)' || true
  else
    cat "/proc/$1/task/"*/stack 2>/dev/null || echo "(no gdb)"
  fi
}

app_running() { [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; }

# Waits for the program to end and sets app_status to its exit status.
wait_app_exit() {
  local deadline=$((SECONDS + trial_timeout))
  while app_running && [ -z "$(ps -o stat= -p "$app_pid" | grep Z || true)" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      stacks "$app_pid" >&2
      fail "waited ${trial_timeout}s for pindory to end"
    fi
    sleep 0.1
  done
  app_status=0
  wait "$app_pid" || app_status=$?
  app_pid=""
  # The X server lets go of a closed connection's key grabs in its own time; a
  # program started before that could not take its hot keys.
  wait_for "the X server to let go of the hot keys" eval '! hot_keys_ready'
}

# Windows (X window ids in decimal)

# Visible windows of the program whose title matches the pattern (a bash
# regular expression).
app_windows() {
  local id
  for id in $(xdotool search --onlyvisible --classname '^pindory$' 2>/dev/null); do
    [[ "$(xdotool getwindowname "$id" 2>/dev/null)" =~ $1 ]] && echo "$id"
  done
  return 0
}

# The one visible window of the program with the title pattern and at least
# the given size (the tray icon and helper windows are smaller).
app_window() {
  local pattern=$1 min_w=${2:-40} min_h=${3:-40} id
  for id in $(app_windows "$pattern"); do
    read -r _ _ w h < <(geometry "$id")
    if [ "$w" -ge "$min_w" ] && [ "$h" -ge "$min_h" ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# x y width height of a window on the screen.
geometry() {
  local X= Y= WIDTH= HEIGHT=
  eval "$(xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X/ {print "X=" $4}
    /Absolute upper-left Y/ {print "Y=" $4}
    /^  Width/ {print "WIDTH=" $2}
    /^  Height/ {print "HEIGHT=" $2}')"
  echo "${X:-0} ${Y:-0} ${WIDTH:-0} ${HEIGHT:-0}"
}

windows_report() {
  local id
  for id in $(xdotool search --classname '^pindory$' 2>/dev/null); do
    local state
    state=$(xwininfo -id "$id" 2>/dev/null | awk '/Map State/ {print $3}')
    [ "$state" = "IsViewable" ] || continue
    echo "  $id \"$(xdotool getwindowname "$id" 2>/dev/null)\" $(geometry "$id")"
  done
}

# The screen: width and height of the root window (all monitors together).
screen_size() { xwininfo -root | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print w, h}'; }

# The monitors

# The session's monitors as "name x y width height", one a line, in the
# server's order.
monitors() {
  xrandr --listmonitors 2>/dev/null | awk 'NR > 1 {
      name = $2; sub(/^[+*]+/, "", name); split($3, g, /[x+\/]/);
      print name, g[5], g[6], g[1], g[3] }'
}

# x y width height of a monitor by name; fails when there is no such monitor.
monitor_rect() { monitors | awk -v n="$1" '$1 == n {print $2, $3, $4, $5; found = 1} END {exit !found}'; }

# The primary monitor's name: the one marked primary, else the first listed,
# which the toolkit takes as primary.
primary_monitor() {
  xrandr --listmonitors 2>/dev/null | awk 'NR > 1 {
      name = $2; marked = (name ~ /^\+?\*/); sub(/^[+*]+/, "", name);
      if (first == "") first = name; if (marked && primary == "") primary = name }
    END { print (primary != "" ? primary : first) }'
}

# The middle of a monitor as "x y".
monitor_centre() { read -r x y w h < <(monitor_rect "$1") && echo "$((x + w / 2)) $((y + h / 2))"; }

# True when a window lies wholly on a monitor.
window_on_monitor() {
  local mx my mw mh
  read -r mx my mw mh < <(monitor_rect "$2") || return 1
  read -r x y w h < <(geometry "$1")
  [ "$x" -ge "$mx" ] && [ "$y" -ge "$my" ] && [ $((x + w)) -le $((mx + mw)) ] && [ $((y + h)) -le $((my + mh)) ]
}

# The program's identifier of a monitor, as it stores it with a note: the
# 32-bit FNV-1a hash of the screen's manufacturer, model, serial number and
# name (the first three are empty here), each ended by a zero byte, as eight
# upper-case hexadecimal digits.
display_id() {
  local hash=2166136261 byte
  for byte in 0 0 0 $(printf '%s' "$1" | od -An -tu1) 0; do
    hash=$(((hash ^ byte) * 16777619 & 0xFFFFFFFF))
  done
  printf '%08X\n' "$hash"
}

# The colour of one pixel of a screenshot, as #RRGGBB.
pixel() {
  convert "$1" -format '%[hex:p{'"$2,$3"'}]' info: 2>/dev/null | cut -c1-6 | sed 's/^/#/'
}

# True when two #RRGGBB colours are within a distance per channel.
colour_near() {
  local a=${1#\#} b=${2#\#} limit=${3:-24} i
  for i in 0 2 4; do
    local d=$((16#${a:$i:2} - 16#${b:$i:2}))
    [ "${d#-}" -le "$limit" ] || return 1
  done
}

# The pointer and the keyboard

# Moves the pointer and waits until it is there.
pointer_to() {
  xdotool mousemove "$1" "$2"
  wait_for "the pointer at $1,$2" pointer_at "$1" "$2"
}
pointer_at() { [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" = "x:$1 y:$2" ]; }
click_at() {
  pointer_to "$1" "$2"
  xdotool click "${3:-1}"
}
keys() { xdotool key --delay 40 "$@"; }
type_text() { xdotool type --delay 30 -- "$1"; }

# The window that has the keyboard focus.
focused_window() { xdotool getwindowfocus 2>/dev/null; }
has_focus() { [ "$(focused_window)" = "$1" ]; }

# The store, read through the program's own store classes

# Prints the database as JSON.
store_json() { "$PINDORY_DESKTOP_CHECKER"; }

# Runs a jq filter over the database; prints its result.
store() { store_json | jq -r "$@"; }

# True when a jq filter over the database gives true.
store_has() { [ "$(store_json | jq -r "$1")" = "true" ]; }

# The deck

# The deck window (the panel holding the pill) on a monitor's right or left
# edge (the primary monitor unless named): the program's slim window touching
# that edge within the monitor.
deck_window() {
  local edge=${1:-right} monitor=${2:-$(primary_monitor)} id mx my mw mh
  read -r mx my mw mh < <(monitor_rect "$monitor") || return 1
  for id in $(app_windows ''); do
    read -r x y w h < <(geometry "$id")
    [ "$h" -ge 40 ] && [ "$w" -lt 200 ] && [ "$y" -ge "$my" ] && [ $((y + h)) -le $((my + mh)) ] || continue
    if [ "$edge" = right ] && [ $((x + w)) -eq $((mx + mw)) ]; then echo "$id"; return 0; fi
    if [ "$edge" = left ] && [ "$x" -eq "$mx" ]; then echo "$id"; return 0; fi
  done
  return 1
}

# The deck windows on every monitor's edge, one a line.
deck_windows() {
  local edge=${1:-right} monitor
  for monitor in $(monitors | cut -d' ' -f1); do
    deck_window "$edge" "$monitor" || true
  done
}

# The pill of a deck window as "x y width height" on the screen, found on a
# screenshot: the dark run of pixels along the window's screen-side column.
pill_rect() {
  local deck=$1 edge=${2:-right} file
  file=$(shot pill)
  read -r x y w h < <(geometry "$deck")
  local column=$((x + w - 4))
  [ "$edge" = left ] && column=$((x + 3))
  convert "$file" -crop "1x${h}+${column}+${y}" +repage -colorspace gray -depth 8 txt:- 2>/dev/null |
    awk -v x0="$x" -v y0="$y" -v w="$w" -v edge="$edge" -F'[,: ()]+' '
      NR > 1 {
        split($0, parts, "gray\\(");
        value = parts[2] + 0; row = $2 + 0;
        if (value < 70) { if (top == "") top = row; bottom = row }
      }
      END {
        if (top == "") exit 1;
        print (edge == "left" ? x0 : x0 + w - 14), y0 + top, 14, bottom - top + 1
      }'
}

# The tray

# The tray panel along the bottom of the primary monitor, as "x y width height".
tray_panel() {
  local id
  for id in $(xdotool search --onlyvisible --classname '^tint2$' 2>/dev/null); do
    geometry "$id"
    return 0
  done
  return 1
}

# The program's icon embedded in the tray panel: its small window inside the
# panel.
tray_icon() {
  local id tx ty tw th
  read -r tx ty tw th < <(tray_panel) || return 1
  for id in $(xdotool search --onlyvisible --classname '^pindory$' 2>/dev/null); do
    read -r x y w h < <(geometry "$id")
    if [ "$w" -le 48 ] && [ "$h" -le 48 ] && [ "$y" -ge "$ty" ] && [ "$y" -lt $((ty + th)) ] &&
      [ "$x" -ge "$tx" ] && [ "$x" -lt $((tx + tw)) ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# Opens the tray icon's menu with a right click; prints the menu's window.
open_tray_menu() {
  local icon
  icon=$(tray_icon) || fail "no tray icon"
  read -r x y w h < <(geometry "$icon")
  click_at $((x + w / 2)) $((y + h / 2)) 3
  wait_for "the tray menu" tray_menu
  tray_menu
}

# The popup menu of the tray icon: a window of the program that pops up above
# the panel, near the icon.
tray_menu() {
  local id tx ty tw th
  read -r tx ty tw th < <(tray_panel) || return 1
  for id in $(app_windows ''); do
    read -r x y w h < <(geometry "$id")
    if [ "$x" -lt $((tx + 400)) ] && [ "$h" -ge 60 ] && [ $((y + h)) -ge $((ty - 50)) ] && [ "$w" -ge 100 ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# Pixels of a screenshot

# How many pixels of a region are within fuzz (percent) of a colour.
count_colour() {
  local file=$1 x=$2 y=$3 w=$4 h=$5 colour=$6 fuzz=${7:-6}
  convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -alpha off -fuzz "${fuzz}%" \
    -fill white -opaque "$colour" -fill black +opaque white -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}

# Runs of pixels within fuzz of a colour down one column of a region, as
# "first last" screen rows, one run a line (runs shorter than 4 are left out).
column_runs() {
  local file=$1 x=$2 y=$3 h=$4 colour=$5 fuzz=${6:-6}
  convert "$file" -crop "1x${h}+${x}+${y}" +repage -alpha off -fuzz "${fuzz}%" \
    -fill white -opaque "$colour" -fill black +opaque white -depth 8 txt:- 2>/dev/null |
    awk -v y0="$y" -F'[,:]' 'NR > 1 {
        row = $2 + 0; on = ($0 ~ /#FFFFFF/);
        if (on && start == "") start = row;
        if (!on && start != "") { if (row - start >= 4) print y0 + start, y0 + row - 1; start = "" }
      }
      END { if (start != "" && row - start >= 3) print y0 + start, y0 + row }'
}

# The centre of the first checklist box drawn in a region, as "x y": the
# leftmost column holding a tall run of dark (ink) pixels, as a box edge does
# and a hyphen does not.
find_checkbox() {
  local file=$1 x=$2 y=$3 w=$4 h=$5
  convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -alpha off -colorspace gray -depth 8 txt:- 2>/dev/null |
    awk -v x0="$x" -v y0="$y" -v w="$w" -F'[,: ]+' '
      NR > 1 {
        col = $1 + 0; row = $2 + 0;
        split($0, parts, "gray\\("); dark = (parts[2] + 0 < 110);
        if (dark) { run[col]++; if (run[col] > best[col]) { best[col] = run[col]; end[col] = row } }
        else run[col] = 0;
      }
      END {
        for (c = 0; c < w; c++) if (best[c] >= 8) { print x0 + c + 6, y0 + end[c] - int(best[c] / 2); exit 0 }
        exit 1
      }'
}

# Horizontal runs of pixels within fuzz of a colour along one row, as
# "first last" screen columns (runs shorter than 4 are left out).
row_runs() {
  local file=$1 x=$2 y=$3 w=$4 colour=$5 fuzz=${6:-6}
  convert "$file" -crop "${w}x1+${x}+${y}" +repage -alpha off -fuzz "${fuzz}%" \
    -fill white -opaque "$colour" -fill black +opaque white -depth 8 txt:- 2>/dev/null |
    awk -v x0="$x" -F'[,:]' 'NR > 1 {
        col = $1 + 0; on = ($0 ~ /#FFFFFF/);
        if (on && start == "") start = col;
        if (!on && start != "") { if (col - start >= 4) print x0 + start, x0 + col - 1; start = "" }
      }
      END { if (start != "" && col - start >= 3) print x0 + start, x0 + col }'
}

# Runs of light pixels (brighter than a quarter grey) along one row, as
# "first last" screen columns, for things drawn on a dark background.
light_runs() {
  local file=$1 x=$2 y=$3 w=$4 min=${5:-20}
  convert "$file" -crop "${w}x1+${x}+${y}" +repage -alpha off -colorspace gray -threshold 25% -depth 8 txt:- 2>/dev/null |
    awk -v x0="$x" -v min="$min" -F'[,:]' 'NR > 1 {
        col = $1 + 0; on = ($0 ~ /#FFFFFF/);
        if (on && start == "") start = col;
        if (!on && start != "") { if (col - start >= min) print x0 + start, x0 + col - 1; start = "" }
      }
      END { if (start != "" && col - start >= min) print x0 + start, x0 + col }'
}

# Dark pixels (ink) in a region of a screenshot.
count_dark() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -alpha off -colorspace gray -threshold 45% -negate \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}

# Note windows

# Visible note windows: the program's windows of note size that are neither
# All Notes nor Settings.
note_windows() {
  local id name
  for id in $(xdotool search --onlyvisible --classname '^pindory$' 2>/dev/null); do
    name=$(xdotool getwindowname "$id" 2>/dev/null)
    [[ "$name" =~ All\ Notes|Settings ]] && continue
    read -r x y w h < <(geometry "$id")
    if [ "$w" -ge 240 ] && [ "$h" -ge 220 ]; then echo "$id"; fi
  done
  return 0
}
note_window() {
  local ids
  ids=$(note_windows)
  [ -n "$ids" ] && [ "$(echo "$ids" | wc -l)" -eq 1 ] && echo "$ids"
}
no_note_window() { [ -z "$(note_windows)" ]; }
note_window_count() { note_windows | grep -c . || true; }

# A window's frame in the program's own coordinates: "x y width height" with
# the origin at the bottom left of the primary monitor, y growing upward.
model_frame() {
  read -r x y w h < <(geometry "$1")
  echo "$x $(model_y "$y" "$h") $w $h"
}
# The program's y of a window at screen row y with height h.
model_y() {
  local ph
  ph=$(monitor_rect "$(primary_monitor)" | cut -d' ' -f4)
  echo $((ph - $1 - $2))
}
# The stored frame of a note, in the same form.
stored_frame() { store -r ".notes[] | select(.id == \"$1\") | .frame | map(tostring) | join(\" \")"; }
frame_stored_as_shown() { [ "$(stored_frame "$1")" = "$(model_frame "$2")" ]; }

# Places on a note window, from its top left corner, as the chrome lays it
# out: the title field, the drag grip, the pin button, the two bottom buttons.
note_title_at() { read -r x y w h < <(geometry "$1"); echo "$((x + 60)) $((y + 76))"; }
note_grip_at() { read -r x y w h < <(geometry "$1"); echo "$((x + w - 39)) $((y + 47))"; }
note_pin_at() { read -r x y w h < <(geometry "$1"); echo "$((x + w - 17)) $((y + 47))"; }
note_mark_complete_at() { read -r x y w h < <(geometry "$1"); echo "$((x + 50)) $((y + h - 22))"; }
note_close_at() { read -r x y w h < <(geometry "$1"); echo "$((x + w - 30)) $((y + h - 22))"; }

# Drags with the left button from one point to another in steps.
drag() {
  local x0=$1 y0=$2 x1=$3 y1=$4 i
  pointer_to "$x0" "$y0"
  xdotool mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    pointer_to $((x0 + (x1 - x0) * i / 8)) $((y0 + (y1 - y0) * i / 8))
  done
  xdotool mouseup 1
}

# True once the program holds its hot keys (it grabs them after the decks show).
hot_keys_ready() { "$PINDORY_DESKTOP_CHECKER" --hot-key-held; }

# Makes a note with Ctrl+Alt+N and waits for its window to take the keyboard;
# prints the window.
new_note_window() {
  local before
  before=$(note_windows | tr '\n' ' ')
  wait_for "the hot keys held" hot_keys_ready
  keys ctrl+alt+n
  wait_for "a new note window" new_window_since "$before"
  local id
  id=$(new_window_since "$before")
  wait_for "the keyboard in the new note" has_focus "$id"
  echo "$id"
}
new_window_since() {
  local id
  for id in $(note_windows); do
    [[ " $1 " == *" $id "* ]] || { echo "$id"; return 0; }
  done
  return 1
}

# The id of the note whose body or title is exactly the text.
note_id_with() { store -r ".notes[] | select(.body == \"$1\" or .title == \"$1\") | .id"; }
