# Two monitors: one deck on each; Ctrl+Alt+N with the pointer on B makes the
# note on B and stores B's identifier; B taken away leaves the note whole on A
# with the frame on screen (and A's identifier) stored; started again with B
# back, the (pinned) note opens where it was stored.
source "$(dirname "$0")/lib.sh"
trial_begin two_monitors

monitor_rect A >/dev/null || fail "no monitor A"
monitor_rect B >/dev/null || fail "no monitor B"
id_a=$(display_id A)
id_b=$(display_id B)

start_app
wait_for "the deck on A's right edge" deck_window right A
wait_for "the deck on B's right edge" deck_window right B
deck_a=$(deck_window right A)
deck_b=$(deck_window right B)
[ "$deck_a" != "$deck_b" ] || fail "one deck window for both monitors"
wait_for "the hot keys held" hot_keys_ready
holds_for 1 "exactly two decks" eval '[ "$(deck_windows right | wc -l)" -eq 2 ]'
read -r px py pw ph < <(pill_rect "$deck_b") || fail "no pill on B's deck"
note "deck on A: $(geometry "$deck_a"), deck on B: $(geometry "$deck_b"), pill on B at $px,$py"

# A note from the hot key with the pointer on B.
read -r cx cy < <(monitor_centre B)
pointer_to "$cx" "$cy"
win=$(new_note_window)
window_on_monitor "$win" B || fail "the new note is at $(geometry "$win"), not on B"
type_text "on monitor B"
wait_for "the note in the store" store_has '[.notes[] | select(.body == "on monitor B")] | length == 1'
id=$(note_id_with "on monitor B")
[ "$(store -r ".notes[] | select(.id == \"$id\") | .displayID")" = "$id_b" ] ||
  fail "the note stores display $(store -r ".notes[] | select(.id == \"$id\") | .displayID"), not B's $id_b"
wait_for "the frame on screen stored" frame_stored_as_shown "$id" "$win"
# Pinned, it opens again at the next start.
read -r ax ay < <(note_pin_at "$win")
click_at "$ax" "$ay"
wait_for "the note pinned in the store" store_has ".notes[] | select(.id == \"$id\") | .pinned"
# Moved up near the top of B, as a user keeps a note clear of the decks.
read -r x0 y0 w0 h0 < <(geometry "$win")
read -r gx gy < <(note_grip_at "$win")
drag "$gx" "$gy" "$gx" $((gy - y0 + 10))
wait_for "the note near the top of B" eval '[ "$(geometry "$win" | cut -d" " -f2)" -eq 10 ]'
window_on_monitor "$win" B || fail "the moved note is at $(geometry "$win"), not on B"
wait_for "the moved frame stored" frame_stored_as_shown "$id" "$win"
[ "$(store -r ".notes[] | select(.id == \"$id\") | .displayID")" = "$id_b" ] || fail "the moved note no longer stores B's $id_b"
shot on-b >/dev/null

# B goes away: its deck with it, and the note comes whole onto A.
xrandr --delmonitor B >/dev/null
wait_for "B gone" eval '! monitor_rect B'
wait_for "B's deck gone" eval '[ "$(deck_windows right | wc -l)" -eq 1 ]'
wait_for "the deck on A" deck_window right A
wait_for "the note whole on A" window_on_monitor "$win" A
wait_for "the frame on screen stored" frame_stored_as_shown "$id" "$win"
[ "$(store -r ".notes[] | select(.id == \"$id\") | .displayID")" = "$id_a" ] ||
  fail "the moved note stores display $(store -r ".notes[] | select(.id == \"$id\") | .displayID"), not A's $id_a"
shown=$(geometry "$win")
stored=$(stored_frame "$id")
note "without B the note is at $shown, stored as $stored"
file=$(shot without-b)
fill=$(store -r ".notes[] | select(.id == \"$id\") | .fill")
read -r nx ny nw nh < <(geometry "$win")
[ "$(count_colour "$file" $((nx + 20)) $((ny + nh - 80)) 200 30 "$fill" 4)" -ge 5000 ] ||
  fail "the note's paper ($fill) does not show on A"

kill -TERM "$app_pid"
wait_app_exit
[ "$app_status" -eq 0 ] || fail "SIGTERM ended pindory with status $app_status"
[ "$(stored_frame "$id")" = "$stored" ] || fail "ending changed the stored frame to $(stored_frame "$id")"

# B comes back; the program starts again and opens the pinned note where it
# was stored.
xrandr --setmonitor B 1920/508x1080/286+1440+0 none >/dev/null
wait_for "B back" monitor_rect B
start_app
wait_for "the deck on A's right edge" deck_window right A
wait_for "the deck on B's right edge" deck_window right B
wait_for "the pinned note to open" note_window
win=$(note_window)
wait_for "the note where it was stored" eval '[ "$(geometry "$win")" = "$shown" ]'
frame_stored_as_shown "$id" "$win" || fail "the note opened at $(model_frame "$win"), stored as $(stored_frame "$id")"
holds_for 1 "the note where it was stored" eval '[ "$(geometry "$win")" = "$shown" ]'
[ "$(stored_frame "$id")" = "$stored" ] || fail "starting again changed the stored frame to $(stored_frame "$id")"
shot restarted >/dev/null
