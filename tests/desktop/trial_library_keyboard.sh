# All Notes with the keyboard alone: Shift+Tab from the search field reaches
# the grid, three presses of the right arrow move the selection from the first
# card to the fourth, Return opens that note in its own window, which takes
# the typing.
source "$(dirname "$0")/lib.sh"
trial_begin library_keyboard

start_app
wait_for "the deck on the right edge" deck_window right
for text in one two three four five; do
  new_note_window >/dev/null
  type_text "note $text"
  wait_for "\"note $text\" in the store" store_has "[.notes[] | select(.body == \"note $text\")] | length == 1"
  keys Escape
  wait_for "the note window closed" no_note_window
done
two=$(note_id_with "note two")

keys ctrl+alt+a
wait_for "the All Notes window" app_window '^All Notes'
library=$(app_window '^All Notes')
wait_for "the keyboard in All Notes" has_focus "$library"
shot library >/dev/null
# Newest first: five, four, three, two; the fourth card is "note two".
keys shift+Tab Right Right Right
shot selected >/dev/null
keys Return
wait_for "a note window" note_window
win=$(note_window)
wait_for "the keyboard in the opened note" has_focus "$win"
app_window '^All Notes' >/dev/null || fail "the All Notes window closed"
type_text " opened"
wait_for "the typing in note two" store_has \
  "[.notes[] | select(.id == \"$two\" and (.body | contains(\"opened\")))] | length == 1"
store_has "[.notes[] | select(.body | contains(\"opened\"))] | length == 1" || fail "another note took the typing"
shot opened >/dev/null
