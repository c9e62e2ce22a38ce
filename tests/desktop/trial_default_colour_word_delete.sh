# Orange chosen as the default new-note colour in Settings gives an orange note
# from Ctrl+Alt+N; Ctrl+Backspace in its body removes one word and the note
# stays, in its window and in the store.
source "$(dirname "$0")/lib.sh"
trial_begin default_colour_word_delete

start_app
wait_for "the deck on the right edge" deck_window right
wait_for "the icon in the tray" tray_icon
open_tray_menu >/dev/null
keys Down Down Down Return
wait_for "the settings window" app_window '^Pindory Settings'
settings=$(app_window '^Pindory Settings')
read -r sx sy sw sh < <(geometry "$settings")

# The Deck pane, scrolled to its end, then the orange paper of the default
# colour row.
click_at $((sx + 60)) $((sy + 52))
pointer_to $((sx + 440)) $((sy + 300))
xdotool click --repeat 12 --delay 40 5
file=$(shot_window "$settings" deck-pane)
# The swatches lie along one row; the orange one is the run of its paper there.
oy=357
read -r ox0 ox1 < <(row_runs "$file" 300 "$oy" 400 "#F5C49A" 4 | head -n 1) ||
  fail "no orange swatch along the row at $oy"
ox=$(((ox0 + ox1) / 2))
colour_near "$(pixel "$file" "$ox" "$oy")" "#F5C49A" || fail "no orange swatch at $ox,$oy: $(pixel "$file" "$ox" "$oy")"
click_at $((sx + ox)) $((sy + oy))
wait_for "defaultColor=orange in the store" store_has '.settings.defaultColor == "orange"'

# A new note from the hot key is orange, on screen and in the store.
read -r cx cy < <(monitor_centre "$(primary_monitor)")
pointer_to "$cx" "$cy"
win=$(new_note_window)
wait_for "the new note in the store" store_has '[.notes[]] | length == 2'
id=$(store -r '.notes | max_by(.createdAt) | .id')
[ "$(store -r ".notes[] | select(.id == \"$id\") | .color")" = orange ] || fail "the new note is not orange"
fill=$(store -r ".notes[] | select(.id == \"$id\") | .fill")
read -r nx ny nw nh < <(geometry "$win")
[ "$(count_colour "$(shot typed)" $((nx + 20)) $((ny + nh - 80)) 200 30 "$fill" 4)" -ge 5000 ] ||
  fail "the paper is not $fill"

# Ctrl+Backspace in the body: one word goes, the note stays.
type_text "milk and bread"
wait_for "the body in the store" store_has "[.notes[] | select(.id == \"$id\") | .body == \"milk and bread\"] | any"
keys ctrl+BackSpace
wait_for "one word less in the store" store_has "[.notes[] | select(.id == \"$id\") | .body == \"milk and \"] | any"
# Longer than the delete toast's ten seconds would give it.
holds_for 11 "the note window on screen" eval "note_windows | grep -qx '$win'"
store_has "[.notes[] | select(.id == \"$id\")] | length == 1" || fail "the note left the store"
shot kept >/dev/null
