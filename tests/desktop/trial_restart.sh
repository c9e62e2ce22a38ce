# Quit from the tray menu and start again with the same home: notes, texts,
# colours, frames, pins and archive states come back unchanged, and the pinned
# note opens again where it was.
source "$(dirname "$0")/lib.sh"
trial_begin restart

start_app
wait_for "the deck on the right edge" deck_window right
wait_for "the icon in the tray" tray_icon

# A pinned note with a title, moved away from the deck.
pinned_win=$(new_note_window)
type_text "- [x] pinned body"
read -r tx ty < <(note_title_at "$pinned_win")
click_at "$tx" "$ty"
type_text "Pinned"
read -r ax ay < <(note_pin_at "$pinned_win")
click_at "$ax" "$ay"
wait_for "the pinned note in the store" store_has \
  '[.notes[] | select(.title == "Pinned" and .body == "- [x] pinned body" and .pinned)] | length == 1'
pinned=$(note_id_with Pinned)
read -r gx gy < <(note_grip_at "$pinned_win")
drag "$gx" "$gy" $((gx - 900)) $((gy + 200))
wait_for "the moved frame in the store" frame_stored_as_shown "$pinned" "$pinned_win"

# A note completed (archived).
win=$(new_note_window)
type_text "done and archived"
read -r mx my < <(note_mark_complete_at "$win")
click_at "$mx" "$my"
wait_for "the archived note" store_has '[.notes[] | select(.body == "done and archived" and .state == "archived")] | length == 1'

# A note given the next colour with Ctrl+. and closed.
win=$(new_note_window)
type_text "recoloured"
wait_for "the text stored" store_has '[.notes[] | select(.body == "recoloured")] | length == 1'
colour=$(store -r '.notes[] | select(.body == "recoloured") | .color')
keys ctrl+period
wait_for "the next colour stored" store_has "[.notes[] | select(.body == \"recoloured\" and .color != \"$colour\")] | length == 1"
keys Escape
wait_for "one note window left" eval '[ "$(note_window_count)" -eq 1 ]'

before=$(store_json | jq -S '.notes | sort_by(.id)')
shown=$(geometry "$pinned_win")
note "before quitting: $(echo "$before" | jq -c 'map({title, body, color, state, pinned, frame})')"

# Quit Pindory: the last row of the tray menu.
open_tray_menu >/dev/null
keys Up Return
wait_app_exit
[ "$app_status" -eq 0 ] || fail "quitting ended with status $app_status"
after_quit=$(store_json | jq -S '.notes | sort_by(.id)')
[ "$after_quit" = "$before" ] || fail "quitting changed the notes: $(diff <(echo "$before") <(echo "$after_quit") || true)"

start_app
wait_for "the deck on the right edge" deck_window right
wait_for "the pinned note to open" note_window
win=$(note_window)
[ "$(geometry "$win")" = "$shown" ] || fail "the pinned note opened at $(geometry "$win"), not at $shown"
holds_for 2 "only the pinned note open" eval '[ "$(note_window_count)" -eq 1 ]'
after=$(store_json | jq -S '.notes | sort_by(.id)')
[ "$after" = "$before" ] || fail "starting again changed the notes: $(diff <(echo "$before") <(echo "$after") || true)"
shot reopened >/dev/null
