# A note moved and resized with the pointer is stored with its new frame;
# closed, then chosen from the fanned deck, it opens at that frame.
source "$(dirname "$0")/lib.sh"
trial_begin frame

start_app
wait_for "the deck on the right edge" deck_window right
deck=$(deck_window right)
win=$(new_note_window)
read -r tx ty < <(note_title_at "$win")
click_at "$tx" "$ty"
type_text "Framed"
wait_for "the title in the store" store_has '[.notes[] | select(.title == "Framed")] | length == 1'
id=$(note_id_with Framed)
fill=$(store -r ".notes[] | select(.id == \"$id\") | .fill")

read -r x0 y0 w0 h0 < <(geometry "$win")
read -r gx gy < <(note_grip_at "$win")
drag "$gx" "$gy" $((gx - 700)) $((gy + 150))
wait_for "the window to follow the grip" eval '[ "$(geometry "$win" | cut -d" " -f1)" -eq $((x0 - 700)) ]'
read -r x1 y1 w1 h1 < <(geometry "$win")
drag $((x1 + w1 - 2)) $((y1 + h1 - 2)) $((x1 + w1 + 58)) $((y1 + h1 + 46))
wait_for "the window to grow" eval '[ "$(geometry "$win" | cut -d" " -f3)" -eq $((w1 + 60)) ]'
wait_for "the new frame in the store" frame_stored_as_shown "$id" "$win"
read -r x2 y2 w2 h2 < <(geometry "$win")
note "moved to $x2,$y2 ${w2}x$h2; stored $(stored_frame "$id")"
[ "$h2" -eq $((h1 + 48)) ] || fail "the window is $h2 high after growing by 48 from $h1"
shot moved >/dev/null

read -r cx cy < <(note_close_at "$win")
click_at "$cx" "$cy"
wait_for "the note window to close" no_note_window
frame=$(stored_frame "$id")
[ "$frame" = "$x2 $(model_y "$y2" "$h2") $w2 $h2" ] || fail "closing changed the stored frame to $frame"

# The pill fans the deck; the note's card is the run of its colour in the
# deck's column of cards.
card_of_note() {
  local file
  file=$(shot fanned)
  read -r dx dy dw dh < <(geometry "$deck")
  column_runs "$file" $((dx + dw - 15)) "$dy" "$dh" "$fill" 4 | head -n 1 | grep .
}
read -r px py pw ph < <(pill_rect "$deck") || fail "no pill"
pointer_to $((px + pw / 2)) $((py + ph / 2))
read -r top bottom < <(wait_for_value "the note's card in the fanned deck" card_of_note)
read -r dx dy dw dh < <(geometry "$deck")
click_at $((dx + dw - 50)) $(((top + bottom) / 2))
wait_for "the note to open again" note_window
win=$(note_window)
read -r x3 y3 w3 h3 < <(geometry "$win")
[ "$x3 $y3 $w3 $h3" = "$x2 $y2 $w2 $h2" ] || fail "the note opened at $x3,$y3 ${w3}x$h3, not at $x2,$y2 ${w2}x$h2"
[ "$(stored_frame "$id")" = "$frame" ] || fail "opening changed the stored frame"
