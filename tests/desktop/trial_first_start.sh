# First start: the pill on the right edge, the icon in the tray, one note
# seeded; the first-launch notice shows once outside a test session, and not at
# the next start.
source "$(dirname "$0")/lib.sh"
trial_begin first_start

# The notice: the program's dialog window.
notice_window() {
  local id
  for id in $(app_windows ''); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && { echo "$id"; return 0; }
  done
  return 1
}

start_app -u PINDORY_TEST_SESSION
wait_for "the first-launch notice" notice_window
wait_for "the deck on the right edge" deck_window right
wait_for "the icon in the tray" tray_icon
deck=$(deck_window right)
read -r mx my mw mh < <(monitor_rect "$(primary_monitor)")
read -r px py pw ph < <(pill_rect "$deck") || fail "no pill drawn in the deck window"
note "pill at $px,$py ${pw}x$ph"
[ $((px + pw)) -eq $((mx + mw)) ] || fail "the pill does not touch the right edge"
[ "$ph" -ge 30 ] || fail "the pill is only $ph pixels high"
[ "$py" -gt $((my + mh / 4)) ] && [ $((py + ph)) -lt $((my + mh * 3 / 4)) ] ||
  fail "the pill is not in the middle half of the edge"

wait_for "one seeded note" store_has '(.notes | length) == 1'
store_has '.notes[0] | .state == "active" and .color == "yellow" and .title == "" and .body == ""' ||
  fail "the seeded note is not an empty yellow active note"
fill=$(store -r '.notes[0].fill')
file=$(shot first)
# One yellow dash on the pill for the seeded note; the icon shows a yellow paper.
[ "$(count_colour "$file" "$px" "$py" "$pw" "$ph" "$fill" 10)" -ge 4 ] || fail "no $fill dash on the pill"
read -r ix iy iw ih < <(geometry "$(tray_icon)")
[ "$(count_colour "$file" "$ix" "$iy" "$iw" "$ih" "$fill" 10)" -ge 40 ] || fail "the tray icon shows no $fill paper"

# Return chooses "Continue"; the program keeps running.
notice=$(notice_window)
xdotool windowactivate "$notice" >/dev/null 2>&1 || true
wait_for "the notice to take the keyboard" has_focus "$notice"
keys Return
wait_for "the notice to close" eval '! notice_window'
app_running || fail "pindory ended with the notice"
kill -TERM "$app_pid"
wait_app_exit
[ "$app_status" -eq 0 ] || fail "pindory ended with status $app_status after SIGTERM"

# The second start: same home, no notice, still the one note.
start_app -u PINDORY_TEST_SESSION
wait_for "the deck on the right edge" deck_window right
wait_for "the icon in the tray" tray_icon
holds_for 3 "no notice at the second start" eval '! notice_window'
store_has '(.notes | length) == 1' || fail "the second start changed the number of notes"
shot second >/dev/null
