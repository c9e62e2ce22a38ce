# Holding Ctrl+Alt+N for 1.5 s (long enough for the keyboard to repeat) makes
# one note: while the program is busy, from the bare desktop, and while a note
# has the keyboard.
source "$(dirname "$0")/lib.sh"
trial_begin held_hotkey

start_app
wait_for "the deck on the right edge" deck_window right
wait_for "the icon in the tray" tray_icon
store_has '(.notes | length) == 1' || fail "expected only the seeded note"
wait_for "the hot keys held" hot_keys_ready
xset r on

hold_new_note_keys() {
  xdotool keydown ctrl+alt+n
  sleep 1.5 # the hold itself
  xdotool keyup ctrl+alt+n
}
# One hold makes one more note, and one more note window than before.
expect_one_more_note() {
  local notes=$1 windows=$2
  wait_for "a new note window" eval '[ "$(note_window_count)" -ge '"$((windows + 1))"' ]'
  holds_for 2 "one new note window per hold ($((windows + 1)) in all)" \
    eval '[ "$(note_window_count)" -eq '"$((windows + 1))"' ]'
  local now
  now=$(store '.notes | length')
  [ "$now" -eq $((notes + 1)) ] || fail "the hold made $((now - notes)) notes"
}

# The program busy (stopped) while the keys are held: every repeat of the
# keyboard waits for it, as on a slow desktop where the new note cannot take
# the keyboard before the repeats begin.
kill -STOP "$app_pid"
hold_new_note_keys
kill -CONT "$app_pid"
expect_one_more_note 1 0
note "held while busy: one note"

# From the bare desktop, the program ready.
wait_for "the keyboard in the new note" has_focus "$(note_window)"
keys Escape
wait_for "the note closed" no_note_window
hold_new_note_keys
expect_one_more_note 2 0
note "held from the desktop: one note"

# While the new note has the keyboard.
wait_for "the keyboard in the new note" has_focus "$(note_window)"
hold_new_note_keys
expect_one_more_note 3 1
note "held in a note: one note"
