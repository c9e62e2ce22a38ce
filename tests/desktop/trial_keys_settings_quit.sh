# Keys alone: Ctrl+, in a note window opens Settings; Tab, Down, Tab and Left
# put the deck on the left edge; Escape closes Settings; Ctrl+Q in a note
# window ends the program with status 0, keeping the text typed just before.
source "$(dirname "$0")/lib.sh"
trial_begin keys_settings_quit

start_app
wait_for "the deck on the right edge" deck_window right
new_note_window >/dev/null

keys ctrl+comma
wait_for "the settings window" app_window '^Pindory Settings'
settings=$(app_window '^Pindory Settings')
wait_for "the keyboard in Settings" has_focus "$settings"
# The sidebar, the Deck pane, its first control (the Edge picker), Left.
keys Tab Down Tab
shot deck-pane >/dev/null
keys Left
wait_for "edge=left in the store" store_has '.settings.edge == "left"'
wait_for "the deck on the left edge" deck_window left
wait_for "the right edge empty" eval '! deck_window right'
deck=$(deck_window left)
read -r px py pw ph < <(pill_rect "$deck" left) || fail "no pill on the left deck"
[ "$px" -eq 0 ] || fail "the pill is at x=$px"
shot left >/dev/null
keys Escape
wait_for "the settings window closed" eval '! app_window "^Pindory Settings"'

new_note_window >/dev/null
# Typed and quit at once: the last keys are not yet autosaved when Ctrl+Q comes.
type_text "typed before quitting"
keys ctrl+q
wait_app_exit
[ "$app_status" -eq 0 ] || fail "pindory ended with status $app_status"
store_has '[.notes[] | select(.body == "typed before quitting")] | length == 1' ||
  fail "the typed text is not in the store"
store_has '.settings.edge == "left"' || fail "the edge did not stay left"
