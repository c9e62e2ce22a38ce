# Settings from the tray menu: the edge switched to Left moves the pill to the
# left edge (of both monitors); Launch at Login turned on writes the autostart entry.
source "$(dirname "$0")/lib.sh"
trial_begin settings

start_app
wait_for "the deck on the right edge" deck_window right
wait_for "the icon in the tray" tray_icon
open_tray_menu >/dev/null
keys Down Down Down Return
wait_for "the settings window" app_window '^Pindory Settings'
settings=$(app_window '^Pindory Settings')
read -r sx sy sw sh < <(geometry "$settings")

# The Deck pane, then "Left" of the Edge picker.
click_at $((sx + 60)) $((sy + 52))
click_at $((sx + 252)) $((sy + 169))
wait_for "the deck on the left edge" deck_window left
# On both monitors.
wait_for "the deck on B's left edge" deck_window left B
wait_for "the right edges empty" eval '[ -z "$(deck_windows right)" ]'
wait_for "edge=left in the store" store_has '.settings.edge == "left"'
deck=$(deck_window left)
read -r px py pw ph < <(pill_rect "$deck" left) || fail "no pill on the left deck"
[ "$px" -eq 0 ] || fail "the pill is at x=$px"
shot left >/dev/null

# The General pane, then the Launch at Login switch.
click_at $((sx + 60)) $((sy + 22))
autostart_entry() { ls "$XDG_CONFIG_HOME"/autostart/*.desktop 2>/dev/null | head -n 1 | grep .; }
autostart_entry >/dev/null && fail "an autostart entry exists before the switch"
before=$(shot switch-off)
click_at $((sx + 659)) $((sy + 118))
wait_for "the autostart entry" autostart_entry
entry=$(autostart_entry)
wait_for "launchAtLogin=1 in the store" store_has '.settings.launchAtLogin == "1"'
desktop-file-validate "$entry" || fail "the autostart entry is not a valid desktop file"
grep -q '^Type=Application' "$entry" || fail "the entry is no application"
exec_line=$(grep '^Exec=' "$entry" | cut -d= -f2-)
[[ "$exec_line" == *"$(basename "$PINDORY_BINARY")"* ]] || fail "the entry runs '$exec_line'"
grep -q '^Hidden=true' "$entry" && fail "the entry is hidden"
after=$(shot switch-on)
[ "$(pixel "$before" $((sx + 650)) $((sy + 118)))" != "$(pixel "$after" $((sx + 650)) $((sy + 118)))" ] ||
  fail "the switch looks the same after the click"
