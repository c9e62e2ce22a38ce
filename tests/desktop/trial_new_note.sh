# Ctrl+Alt+N makes a note beside the deck; a title, Tab, checklist lines typed
# with "[]" and a web address are stored after the autosave; a click on a box
# stores it ticked.
source "$(dirname "$0")/lib.sh"
trial_begin new_note

start_app
wait_for "the deck on the right edge" deck_window right
deck=$(deck_window right)
read -r cx cy < <(monitor_centre "$(primary_monitor)")
pointer_to "$cx" "$cy"
win=$(new_note_window)
read -r nx ny nw nh < <(geometry "$win")
read -r px py pw ph < <(pill_rect "$deck") || fail "no pill"
note "note at $nx,$ny ${nw}x$nh, pill at $px,$py"
[ $((nx + nw)) -le "$px" ] && [ $((px - nx - nw)) -le 80 ] || fail "the note is not beside the pill"
[ "$nw" -eq 280 ] && [ "$nh" -eq 360 ] || fail "a new note is ${nw}x$nh, not 280x360"

read -r tx ty < <(note_title_at "$win")
click_at "$tx" "$ty"
type_text "Groceries"
keys Tab
type_text "[] milk"
keys Return
type_text "eggs"
keys Return Return
type_text "see https://example.org/list"
wait_for "the title and body in the store" store_has \
  '[.notes[] | select(.title == "Groceries") | .body | test("^- \\[ \\] +milk\n- \\[ \\] eggs\nsee https://example.org/list$")] | any'
id=$(note_id_with Groceries)
fill=$(store -r ".notes[] | select(.id == \"$id\") | .fill")

# The paper shows the note's colour; the first box is drawn at the start of
# the body; a click on it ticks it.
file=$(shot typed)
[ "$(count_colour "$file" $((nx + 20)) $((ny + nh - 80)) 200 30 "$fill" 4)" -ge 5000 ] || fail "the paper is not $fill"
read -r bx by < <(find_checkbox "$file" $((nx + 8)) $((ny + 96)) 90 70) || fail "no checklist box drawn"
note "first box at $bx,$by"
click_at "$bx" "$by"
wait_for "the ticked box in the store" store_has \
  "[.notes[] | select(.id == \"$id\") | .body | test(\"^- \\\\[x\\\\] +milk\\n- \\\\[ \\\\] eggs\\n\")] | any"
shot ticked >/dev/null
