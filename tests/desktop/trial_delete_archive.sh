# Ctrl+Delete deletes a note with the toast and Undo brings it back; "Mark
# complete" archives it; All Notes (Ctrl+Alt+A) narrows its cards to a typed
# word; Ctrl+Alt+L shows the archive.
source "$(dirname "$0")/lib.sh"
trial_begin delete_archive

start_app
wait_for "the deck on the right edge" deck_window right
for text in "alpha apples" "banana bread" "cherry pie"; do
  win=$(new_note_window)
  type_text "$text"
  wait_for "\"$text\" in the store" store_has "[.notes[] | select(.body == \"$text\")] | length == 1"
  [ "$text" = "alpha apples" ] && alpha_win=$win
  [ "$text" = "alpha apples" ] || keys Escape
done
wait_for "two note windows closed" eval '[ "$(note_window_count)" -eq 1 ]'
alpha=$(note_id_with "alpha apples")
banana=$(note_id_with "banana bread")
cherry=$(note_id_with "cherry pie")
fill_of() { store -r ".notes[] | select(.id == \"$1\") | .fill"; }
alpha_fill=$(fill_of "$alpha"); banana_fill=$(fill_of "$banana"); cherry_fill=$(fill_of "$cherry")
[ "$alpha_fill" != "$banana_fill" ] && [ "$banana_fill" != "$cherry_fill" ] || fail "new notes share a colour"

# Delete with the toast, then Undo.
xdotool windowactivate "$alpha_win" >/dev/null 2>&1 || true
wait_for "the keyboard in the alpha note" has_focus "$alpha_win"
keys ctrl+Delete
toast_window() {
  local id
  for id in $(app_windows ''); do
    read -r tx ty tw th < <(geometry "$id")
    [ "$tw" -ge 150 ] && [ "$tw" -le 400 ] && [ "$th" -ge 30 ] && [ "$th" -le 80 ] && { echo "$id"; return 0; }
  done
  return 1
}
wait_for "the delete toast" toast_window
toast=$(toast_window)
no_note_window || fail "the note window stays on screen after the delete"
deleted=$(store -r "[.notes[] | select(.id == \"$alpha\")] | length")
# The toast lasts 10 s of real time and takes the keyboard: Undo is asked for
# at once with Ctrl+Z, which a loaded machine manages well within the toast's
# life (finding the button in a screenshot did not; the button's click and
# its drawing are covered by the toast's own tests). The checks follow.
wait_for "the keyboard in the toast" has_focus "$toast"
keys ctrl+z
[ "$deleted" -eq 0 ] || fail "the deleted note was still in the store while the toast showed"
wait_for "the note back in the store" store_has \
  "[.notes[] | select(.id == \"$alpha\" and .body == \"alpha apples\" and .state == \"active\")] | length == 1"
wait_for "the note window back" note_window
wait_for "the toast gone" eval '! toast_window'

# Mark complete archives it and closes the window.
win=$(note_window)
read -r mx my < <(note_mark_complete_at "$win")
click_at "$mx" "$my"
wait_for "the note archived" store_has "[.notes[] | select(.id == \"$alpha\" and .state == \"archived\")] | length == 1"
wait_for "the window closed" no_note_window

# All Notes: every card, then only the ones matching the search.
keys ctrl+alt+a
wait_for "the All Notes window" app_window '^All Notes'
library=$(app_window '^All Notes')
wait_for "the keyboard in All Notes" has_focus "$library"
# The cards on the library's dark backdrop: how many stand along a row through
# the first line of the grid, and which note colours the grid shows (an
# archived card is drawn dimmed, so only active colours are looked for).
cards_are() {
  local file count want
  file=$(shot library)
  read -r lx ly lw lh < <(geometry "$library")
  count=$(light_runs "$file" "$lx" $((ly + 150)) "$lw" 100 | grep -c . || true)
  [ "$count" -eq "$1" ] || return 1
  shift
  for want in "$@"; do
    local colour=${want#!} seen
    seen=$(count_colour "$file" "$lx" $((ly + 70)) "$lw" $((lh - 70)) "$colour" 5)
    if [[ "$want" == !* ]]; then [ "$seen" -lt 200 ] || return 1; else [ "$seen" -ge 2000 ] || return 1; fi
  done
}
seed_fill=$(store -r '.notes[] | select(.title == "" and .body == "") | .fill')
wait_for "four cards, the archived one among them" cards_are 4 "$banana_fill" "$cherry_fill" "$seed_fill"
type_text "banana"
wait_for "only the banana card" cards_are 1 "$banana_fill" "!$cherry_fill" "!$seed_fill"
keys ctrl+a BackSpace
wait_for "every card again" cards_are 4 "$banana_fill" "$cherry_fill" "$seed_fill"

# Ctrl+Alt+L: the archive, with only the archived note.
keys ctrl+alt+l
wait_for "only the archived card" cards_are 1 "!$banana_fill" "!$cherry_fill" "!$seed_fill"
shot archive >/dev/null
