# Windows the window manager minimised come back when the user asks for them
# again: Settings from the tray menu, All Notes from its hot key.
source "$(dirname "$0")/lib.sh"
trial_begin minimised

start_app
wait_for "the deck on the right edge" deck_window right
wait_for "the icon in the tray" tray_icon
wait_for "the hot keys held" hot_keys_ready

open_settings() {
  open_tray_menu >/dev/null
  keys Down Down Down Return
}
# The window (by title pattern) is mapped on the screen, not just known.
viewable() {
  local id
  id=$(app_window "$1") || return 1
  xwininfo -id "$id" | grep -q 'Map State: IsViewable'
}
# The program's window with that title, shown or not.
any_window() {
  local id
  for id in $(xdotool search --classname '^pindory$' 2>/dev/null); do
    [[ "$(xdotool getwindowname "$id" 2>/dev/null)" =~ $1 ]] && { echo "$id"; return 0; }
  done
  return 1
}
unmapped() { xwininfo -id "$(any_window "$1")" | grep -q 'Map State: IsUnMapped'; }

open_settings
wait_for "the settings window" viewable '^Pindory Settings$'
keys ctrl+alt+a
wait_for "the All Notes window" viewable '^All Notes$'

for title in '^Pindory Settings$' '^All Notes$'; do
  xdotool windowminimize "$(app_window "$title")"
  wait_for "$title minimised" unmapped "$title"
done
shot minimised >/dev/null

keys ctrl+alt+a
wait_for "All Notes back after its hot key" viewable '^All Notes$'
open_settings
wait_for "Settings back after the tray menu" viewable '^Pindory Settings$'
shot back >/dev/null
