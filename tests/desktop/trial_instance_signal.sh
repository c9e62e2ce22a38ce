# A second copy started while the first runs ends at once with status 0 and
# changes nothing; SIGTERM while the user types writes what was typed, and
# SIGTERM right after a drag keeps the dropped frame.
source "$(dirname "$0")/lib.sh"
trial_begin instance_signal

start_app
wait_for "the deck on the right edge" deck_window right
wait_for "the icon in the tray" tray_icon
store_before=$(store_json)
windows_before=$(xdotool search --classname '^pindory$' | sort | tr '\n' ' ')

status=0
timeout "$trial_timeout" "$PINDORY_BINARY" >"$trial_work/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second copy ended with status $status (124: it did not end)"
app_running || fail "the first copy ended"
[ "$(store_json)" = "$store_before" ] || fail "the second copy changed the database"
windows_after=$(xdotool search --classname '^pindory$' | sort | tr '\n' ' ')
[ "$windows_after" = "$windows_before" ] || fail "windows changed: $windows_before -> $windows_after"

# Typing goes on while SIGTERM arrives.
win=$(new_note_window)
text="the quick brown fox jumps over the lazy dog and keeps running along the river bank until the sun sets behind the hills"
read -r nx ny nw nh < <(geometry "$win")
command xdotool type --delay 60 -- "$text" &
typist=$!
typed_something() { [ "$(count_dark "$(shot typing)" $((nx + 12)) $((ny + 100)) $((nw - 24)) 40)" -ge 20 ]; }
wait_for "typed text on the note" typed_something
kill -TERM "$app_pid"
wait_app_exit
kill "$typist" 2>/dev/null || true
wait "$typist" 2>/dev/null || true
# The typist may be stopped between a key's press and its release; a key left
# down in the X server turns the next press of it into a repeat, which starts
# no hot key, so every key it types is released.
command xdotool keyup $(printf '%s' "$text" | fold -w1 | sort -u | sed 's/^ $/space/') 2>/dev/null || true
[ "$app_status" -eq 0 ] || fail "SIGTERM ended pindory with status $app_status"
body=$(store -r '[.notes[] | select(.body != "")] | .[0].body // ""')
note "stored after SIGTERM: \"$body\""
[ -n "$body" ] || fail "nothing typed was stored"
[[ "$text" == "$body"* ]] || fail "the stored text \"$body\" is not what was typed"

# SIGTERM right after a note is dragged (as a logout may send it) keeps the
# note where it was dropped.
start_app
wait_for "the deck on the right edge" deck_window right
win=$(new_note_window)
id=$(store -r '[.notes[] | select(.body == "" and .state == "active")] | sort_by(.createdAt) | last | .id')
read -r gx gy < <(note_grip_at "$win")
read -r fx fy fw fh < <(model_frame "$win")
# The window follows the grip exactly (trial "frame"); y grows upward here.
dropped="$((fx - 500)) $((fy - 120)) $fw $fh"
drag "$gx" "$gy" $((gx - 500)) $((gy + 120))
# The signal goes once the program has taken the drag up (the window stands
# where it was dropped): motion it has not read yet is not its to keep.
wait_for "the note window where it was dropped" eval '[ "$(model_frame "$win")" = "$dropped" ]'
kill -TERM "$app_pid"
wait_app_exit
[ "$app_status" -eq 0 ] || fail "SIGTERM ended pindory with status $app_status"
note "dropped at $dropped, stored $(stored_frame "$id")"
[ "$(stored_frame "$id")" = "$dropped" ] || fail "the note was dropped at $dropped but is stored at $(stored_frame "$id")"
