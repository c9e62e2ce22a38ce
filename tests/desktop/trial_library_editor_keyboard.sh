# The All Notes editor with the keyboard alone: Ctrl+Alt+A opens All Notes,
# Shift+Tab reaches the grid and Space opens the editor on the first card;
# Tab, Tab and Ctrl+Tab lead from the title through the tags and the body to
# "Archive", which Space presses; Tab, Tab and Return press "Close". The
# database then holds the note archived with its text, and the other note as
# it was.
source "$(dirname "$0")/lib.sh"
trial_begin library_editor_keyboard

start_app
wait_for "the deck on the right edge" deck_window right
for text in "kept note" "archived note"; do
  new_note_window >/dev/null
  type_text "$text"
  wait_for "\"$text\" in the store" store_has "[.notes[] | select(.body == \"$text\")] | length == 1"
  keys Escape
  wait_for "the note window closed" no_note_window
done
kept=$(note_id_with "kept note")
archived=$(note_id_with "archived note")

keys ctrl+alt+a
wait_for "the All Notes window" app_window '^All Notes'
library=$(app_window '^All Notes')
wait_for "the keyboard in All Notes" has_focus "$library"

# The middle of the window: the editor's paper card while it shows, else the
# dark backdrop (the few cards stand in the first row, above it).
middle_is_light() {
  local file colour
  file=$(shot_window "$library" "$1")
  read -r _ _ w h < <(geometry "$library")
  colour=$(pixel "$file" $((w / 2)) $((h / 2)))
  colour=${colour#\#}
  [ $((16#${colour:0:2} + 16#${colour:2:2} + 16#${colour:4:2})) -ge 450 ]
}
middle_is_dark() { ! middle_is_light "$1"; }

# Newest first: "archived note" is the first card.
keys shift+Tab space
wait_for "the editor" middle_is_light editor
keys Tab Tab ctrl+Tab
shot_window "$library" archive-focused >/dev/null
keys space
wait_for "the note archived" store_has \
  "[.notes[] | select(.id == \"$archived\" and .state == \"archived\")] | length == 1"
# Under the filter "All" the editor stays, now offering "Restore".
middle_is_light archived || fail "the editor closed on archiving"
keys Tab Tab Return
wait_for "the editor closed" middle_is_dark closed

store_has "[.notes[] | select(.id == \"$archived\" and .body == \"archived note\")] | length == 1" \
  || fail "the archived note lost its text"
store_has "[.notes[] | select(.id == \"$kept\" and .body == \"kept note\" and .state == \"active\")] | length == 1" \
  || fail "the other note changed"
app_window '^All Notes' >/dev/null || fail "the All Notes window closed"
