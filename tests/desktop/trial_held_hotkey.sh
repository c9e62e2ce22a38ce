# Holding Ctrl+Alt+N for 1.5 s (long enough for the keyboard to repeat) makes
# one note, from the bare desktop and while a note has the keyboard.
source "$(dirname "$0")/lib.sh"
trial_begin held_hotkey

start_app
wait_for "the deck on the right edge" deck_window right
wait_for "the icon in the tray" tray_icon
store_has '(.notes | length) == 1' || fail "expected only the seeded note"
# The keyboard repeats soon: the repeats start before the new note can take
# the keyboard, as on a slow or busy desktop.
xset r on
xset r rate 60 30

# Held twice: from the bare desktop, then while the new note has the keyboard.
hold_new_note_keys() {
  xdotool keydown ctrl+alt+n
  sleep 1.5 # the hold itself
  xdotool keyup ctrl+alt+n
}
for expected in 1 2; do
  hold_new_note_keys
  wait_for "note window $expected" eval '[ "$(note_window_count)" -ge '"$expected"' ]'
  holds_for 2 "one new note window per hold ($expected in all)" eval '[ "$(note_window_count)" -eq '"$expected"' ]'
  notes=$(store '.notes | length')
  [ "$notes" -eq $((expected + 1)) ] || fail "after hold $expected: $notes notes in all, not $((expected + 1))"
  note "hold $expected made one note"
  if [ "$expected" -eq 1 ]; then wait_for "the keyboard in the new note" has_focus "$(note_window)"; fi
done
