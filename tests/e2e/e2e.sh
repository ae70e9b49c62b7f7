#!/bin/sh
# Drives the real velnor window through a judge's whole job on an X display (run it under
# xvfb-run): real file dialogs, keyboard and mouse through XTEST, and the files it writes.
# Usage: e2e.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/velnor-e2e-XXXXXX)
shots="$build/e2e-screenshots"
rm -rf "$shots"
export LC_ALL=C.UTF-8 LANG=C.UTF-8   # full stop as decimal separator
export QT_QPA_PLATFORM=xcb          # the real window on the virtual display, whatever the caller set
step="setup"
velnor_pid=""

# Starts a step with a screenshot of the screen as it stands; a failure keeps them all.
begin() {
  step=$1
  n_shot=$((n_shot + 1))
  import -window root "$work/shots/$n_shot-$(echo "$step" | tr ' ' '-').png" 2>/dev/null
}
n_shot=0

fail() {
  echo "FAILED at step '$step': $*" >&2
  mkdir -p "$shots"
  cp "$work"/shots/*.png "$shots/" 2>/dev/null
  import -window root "$shots/failure.png" 2>/dev/null && echo "screenshots: $shots" >&2
  [ -n "$velnor_pid" ] && kill "$velnor_pid" 2>/dev/null
  exit 1
}

# Polls a command until it succeeds, for at most $1 tenths of a second.
wait_for() {
  limit=$1
  shift
  n=0
  until "$@" >/dev/null 2>&1; do
    n=$((n + 1))
    [ "$n" -ge "$limit" ] && return 1
    sleep 0.1
  done
}

window_named() { xdotool search --onlyvisible --name "^$1\$" | tail -1; }
# A visible window of that name that was not in the list $2 (ids taken before it was opened).
new_window() { xdotool search --onlyvisible --name "^$1\$" | grep -v -x -F "$2" | tail -1; }
has_new_window() { [ -n "$(new_window "$1" "$2")" ]; }
is_visible() { xdotool search --onlyvisible --name "$2" | grep -q -x "$1"; }
is_gone() { ! is_visible "$@"; }
has_window() { [ -n "$(window_named "$1")" ]; }
no_window() { [ -z "$(window_named "$1")" ]; }
same_bytes() { cmp -s "$1" "$2"; }

# Clicks at a point given relative to the main window's top-left corner.
click_at() {
  xdotool windowfocus --sync "$main"
  xdotool mousemove $((wx + $1)) $((wy + $2)) click 1
}
# Replaces the text of the field at a point.
type_into() {
  click_at "$1" "$2"
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
}
# Answers the file dialog with the given title by typing a path.
answer_dialog() {
  wait_for 100 has_window "$1" || fail "no '$1' dialog"
  dialog=$(window_named "$1")
  xdotool windowfocus --sync "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 10 "$2"
  xdotool key Return
  wait_for 100 no_window "$1" || fail "the '$1' dialog stayed open"
}

# Places of the controls: the page area begins at (2, 24) of the window; group boxes add their own.
structuring_tab="167 12"; segmentation_tab="57 12"
open_text1="319 83"; open_text2="743 83"
threshold="50 402"; pairs="198 402"; relation="350 402"; direction="442 402"; include="518 402"; judge="786 402"
relations_text="394 492"; save_relations="799 492"; open_relations="799 452"; clear_relations="799 532"
new_relation="622 402"; add_relation="686 402"; clear_text1="390 83"
file_field="386 122"; open_plain="789 122"; segment_file="426 148"; manual_box="426 364"
open_manual="63 532"; save_manual="170 532"; wrap_switch="693 532"; clear_manual="789 532"

# The start directory with the resource files and the segmenter; the texts elsewhere.
mkdir -p "$work/start" "$work/texts" "$work/relations" "$work/expected" "$work/shots"
cp "$source/resources/relations.txt" "$source/resources/stoplist.txt" "$source/resources/lemmas.txt" "$work/start/"
cp "$build/tools/KALDER_Por.exe" "$work/start/"
printf 'O governo anunciou um plano para as escolas.\r\nOs professores pediram aumento.\r\nA greve continua.\r\n' > "$work/texts/one.seg"
printf 'O plano do governo para as escolas foi anunciado.\nA greve dos professores continua.\n' > "$work/texts/two.seg"
printf 'O Sr. Silva chegou cedo. Ele falou com os professores.\n\nA greve acabou.\n' > "$work/texts/plain.txt"

step="start"
cd "$work/start" || fail "no start directory"
"$build/app/velnor" > "$work/velnor.log" 2>&1 &
velnor_pid=$!
wait_for 150 has_window Velnor || fail "the window did not appear"
main=$(window_named Velnor)
eval "$(xdotool getwindowgeometry --shell "$main")"
wx=$X; wy=$Y

begin "1 open both texts"
click_at $open_text1; answer_dialog Open "$work/texts/one.seg"
click_at $open_text2; answer_dialog Open "$work/texts/two.seg"
"$build/tools/velnor-pairs" --resources "$work/start" --output "$work/expected/report1.txt" \
  "$work/texts/one.seg" "$work/texts/two.seg" > /dev/null || fail "velnor-pairs failed"
wait_for 100 same_bytes "$work/texts/analysis-Velnor.txt" "$work/expected/report1.txt" ||
  fail "the report in the texts' folder differs from the expected one"
[ -e "$work/start/analysis-Velnor.txt" ] && fail "a report landed in the start directory"

begin "2 change the threshold"
type_into $threshold "0.5"
click_at $relations_text   # leaving the field runs the pass again
"$build/tools/velnor-pairs" --threshold 0.5 --resources "$work/start" --output "$work/expected/report2.txt" \
  "$work/texts/one.seg" "$work/texts/two.seg" > /dev/null || fail "velnor-pairs failed"
wait_for 100 same_bytes "$work/texts/analysis-Velnor.txt" "$work/expected/report2.txt" ||
  fail "the report after the threshold change differs"

begin "3 include a relation and save it"
# Pick the last candidate of the list with the Down key.
last=$(awk 'listing && NF > 1 { pair = $0; n++ } /^Segment pairs \(/ { listing = 1 }
            END { sub(/\r$/, "", pair); print n " " pair }' "$work/expected/report2.txt")
count=${last%% *}; last=${last#* }
[ "$count" -ge 2 ] || fail "the report lists fewer than two candidates at threshold 0.5"
first_number=${last%% - *}; second_number=${last##* - }
click_at $pairs
i=1
while [ "$i" -lt "$count" ]; do xdotool key Down; i=$((i + 1)); done

type_into $relation "Elab"        # completes to Elaboration
type_into $direction "<"          # completes to <--
type_into $judge "Ana"
click_at $include
click_at $save_relations
answer_dialog "Save As" "$work/relations/first"   # no extension: .qor is added
record2="<R SDID=\"two.seg\" SSENT=\"$second_number\" TDID=\"one.seg\" TSENT=\"$first_number\">\\r\\n<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>\\r\\n</R>\\r\\n"
printf "$record2" > "$work/expected/first.qor"
wait_for 100 same_bytes "$work/relations/first.qor" "$work/expected/first.qor" || fail "first.qor differs"

begin "4 segment a text and revise it by hand"
click_at $segmentation_tab
click_at $open_plain; answer_dialog Open "$work/texts/plain.txt"
before=$(xdotool search --onlyvisible --name '^velnor$'; echo none)
click_at $segment_file
wait_for 100 has_new_window velnor "$before" || fail "no 'Done!' box"
box=$(new_window velnor "$before")
xdotool windowfocus --sync "$box"; xdotool key Return
wait_for 100 is_gone "$box" '^velnor$' || fail "the 'Done!' box stayed open"
wait_for 100 test -s "$work/texts/plain.seg" || fail "the segmenter wrote no plain.seg"
printf 'O Sr. Silva chegou cedo.\r\nEle falou com os professores.\r\nA greve acabou.\r\n' > "$work/expected/plain.seg"
same_bytes "$work/texts/plain.seg" "$work/expected/plain.seg" || fail "plain.seg differs"
type_into $manual_box "text to be cleared"
click_at $clear_manual
click_at $wrap_switch; click_at $wrap_switch   # unwrapped and wrapped again
click_at $open_manual; answer_dialog Open "$work/texts/plain.seg"
click_at $manual_box
xdotool key ctrl+End
xdotool type --delay 20 "Mais uma frase."
click_at $save_manual; answer_dialog "Save As" "$work/texts/revised"
{ cat "$work/expected/plain.seg"; printf 'Mais uma frase.'; } > "$work/expected/revised.seg"
wait_for 100 same_bytes "$work/texts/revised.seg" "$work/expected/revised.seg" || fail "revised.seg differs"

begin "5 reopen, add a relation type, include one more relation and close"
click_at $structuring_tab
click_at $clear_text1
rm -f "$work/texts/analysis-Velnor.txt"
click_at $open_text1; answer_dialog Open "$work/texts/one.seg"
wait_for 100 same_bytes "$work/texts/analysis-Velnor.txt" "$work/expected/report2.txt" ||
  fail "the report after reopening text 1 differs"
click_at $clear_relations
click_at $open_relations; answer_dialog Open "$work/relations/first.qor"
type_into $new_relation "Restatement"
click_at $add_relation
type_into $pairs "$first_number - $second_number"   # the pass after reopening chose its first pair
type_into $relation "Rest"        # completes to the type just added
type_into $direction "-"          # completes to -->
click_at $include
"$build/tests/xclose" "$main"
wait_for 100 has_window Attention || fail "no close prompt"
xdotool windowfocus --sync "$(window_named Attention)"; xdotool key Return   # Yes, the default
answer_dialog "Save As" "$work/relations/final.qor"
wait_for 100 sh -c "! kill -0 $velnor_pid" || fail "the program did not end"
velnor_pid=""
{ printf "$record2"; printf "<R SDID=\"one.seg\" SSENT=\"$first_number\" TDID=\"two.seg\" TSENT=\"$second_number\">\\r\\n<RELATION TYPE=\"Restatement\" JUDGE=\"Ana\"/>\\r\\n</R>\\r\\n"; } \
  > "$work/expected/final.qor"
same_bytes "$work/relations/final.qor" "$work/expected/final.qor" || fail "final.qor differs"

rm -rf "$work"
echo "end-to-end: all steps passed"
