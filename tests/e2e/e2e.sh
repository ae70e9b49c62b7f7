#!/bin/sh
# Drives the real velnor window through a judge's whole job on an X display (run it under
# xvfb-run): real file dialogs, keyboard and mouse through XTEST, and the files it writes.
# The controls are clicked where the program itself says they stand, so any Qt style the caller
# sets (QT_STYLE_OVERRIDE) is left alone.
# Usage: e2e.sh BUILD_DIR SOURCE_DIR [RUN_NAME]   (RUN_NAME keeps parallel runs' screenshots apart)
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/velnor-e2e-XXXXXX)
shots="$build/e2e-screenshots${3:+-$3}"
rm -rf "$shots"
export LC_ALL=C.UTF-8 LANG=C.UTF-8   # full stop as decimal separator
export QT_QPA_PLATFORM=xcb          # the real window on the virtual display, whatever the caller set
export XDG_CONFIG_HOME="$work/config"   # the file dialogs' remembered state stays with this run
export XDG_STATE_HOME="$work/state"     # and so do the recovery files
map="$work/controls.txt"
export VELNOR_CONTROL_MAP="$map"    # the program writes its controls' places there once shown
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
  cp "$map" "$shots/" 2>/dev/null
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

# The centre of a control, in screen coordinates, from the program's control map (or the
# map file given second).
centre_of() {
  awk -v name="$1" '$1 == name && NF == 5 { print int($2 + $4 / 2), int($3 + $5 / 2); found = 1; exit }
                    END { exit !found }' "${2:-$map}"
}
# Clicks a control by its name: an objectName, or TabWidget/index for a tab.
click_on() {
  point=$(centre_of "$1") || fail "no control '$1' in the control map"
  xdotool windowfocus --sync "$main"
  xdotool windowraise "$main"   # above the review window, which has no window manager to place it
  xdotool mousemove $point click 1
}
# The same in the pair review window, whose map the program writes when it first shows.
click_in_review() {
  point=$(centre_of "$1" "$map.review") || fail "no control '$1' in the review window's map"
  xdotool windowfocus --sync "$review"
  xdotool windowraise "$review"
  xdotool mousemove $point click 1
}
# Replaces the text of the named field.
type_into() {
  click_on "$1"
  xdotool key ctrl+a
  xdotool type --delay 20 "$2"
}
# Chooses a direction as a judge does from the keyboard: Tab from the type box into the
# direction list, then the item's first character.
choose_direction() {
  click_on ComboBox3
  xdotool key Tab
  xdotool type --delay 20 "$1"
}
# Clicks a control that opens a modal dialog with the given title. A click that came while the
# window still took no input (a dialog closed just before, on a loaded machine) is given again.
click_for_dialog() {
  for attempt in 1 2 3; do
    click_on "$1"
    wait_for 30 has_window "$2" && return 0
  done
  fail "no '$2' dialog"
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

# Clicks a control that opens a message box of the program's own ("velnor") and answers it
# with Return, its default button.
click_and_answer_box() {
  before=$(xdotool search --onlyvisible --name '^velnor$'; echo none)
  click_on "$1"
  wait_for 100 has_new_window velnor "$before" || fail "no $2"
  box=$(new_window velnor "$before")
  xdotool windowfocus --sync "$box"; xdotool key Return
  wait_for 100 is_gone "$box" '^velnor$' || fail "$2 stayed open"
}

# The program installed as a package would install it: the start directory is the data folder with
# the resource files and the segmenter, as the desktop entry starts it; the texts lie elsewhere.
mkdir -p "$work/texts" "$work/relations" "$work/expected" "$work/shots"
cmake --install "$build" --prefix "$work/prefix" > /dev/null || fail "the build does not install"
start="$work/prefix/share/velnor"
printf 'O governo anunciou um plano para as escolas.\r\nOs professores pediram aumento.\r\nA greve continua.\r\n' > "$work/texts/one.seg"
printf 'O plano do governo para as escolas foi anunciado.\nA greve dos professores continua.\n' > "$work/texts/two.seg"
# UTF-8, with a letter Windows-1252 cannot hold: the segmenter and the box must keep it.
printf 'O Sr. Silva chegou cedo a S\303\243o Paulo. Ele falou com \305\201ukasiewicz.\n\nA greve acabou.\n' \
  > "$work/texts/plain.txt"

step="start"
cd "$start" || fail "no start directory"
"$work/prefix/bin/velnor" > "$work/velnor.log" 2>&1 &
velnor_pid=$!
wait_for 150 has_window Velnor || fail "the window did not appear"
main=$(window_named Velnor)
wait_for 150 test -e "$map" || fail "the program wrote no control map"
grep -q "invalid style override" "$work/velnor.log" && fail "the program ignored QT_STYLE_OVERRIDE=${QT_STYLE_OVERRIDE-}"
# The map must place the window where the display has it, or every click would miss.
eval "$(xdotool getwindowgeometry --shell "$main")"
grep -q -x "MainForm $X $Y $WIDTH $HEIGHT" "$map" ||
  fail "the control map places the window elsewhere than the display ($X $Y $WIDTH $HEIGHT)"

begin "1 open both texts"
click_for_dialog Button3 Open; answer_dialog Open "$work/texts/one.seg"
click_for_dialog Button4 Open; answer_dialog Open "$work/texts/two.seg"
"$build/tools/velnor-pairs" --resources "$start" --output "$work/expected/report1.txt" \
  "$work/texts/one.seg" "$work/texts/two.seg" > /dev/null || fail "velnor-pairs failed"
wait_for 100 same_bytes "$work/texts/analysis-Velnor.txt" "$work/expected/report1.txt" ||
  fail "the report in the texts' folder differs from the expected one"
[ -e "$start/analysis-Velnor.txt" ] && fail "a report landed in the start directory"

begin "2 change the threshold"
type_into Edit6 "0.5"
click_on Memo4   # leaving the field runs the pass again
"$build/tools/velnor-pairs" --threshold 0.5 --resources "$start" --output "$work/expected/report2.txt" \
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
click_on ComboBox1
i=1
while [ "$i" -lt "$count" ]; do xdotool key Down; i=$((i + 1)); done

type_into ComboBox3 "Elab"   # completes to Elaboration
choose_direction "<"         # <--
type_into Edit3 "Ana"
click_on BitBtn1
click_on Button12
answer_dialog "Save As" "$work/relations/first"   # no extension: .qor is added
record2="<R SDID=\"two.seg\" SSENT=\"$second_number\" TDID=\"one.seg\" TSENT=\"$first_number\">\\r\\n<RELATION TYPE=\"Elaboration\" JUDGE=\"Ana\"/>\\r\\n</R>\\r\\n"
printf "$record2" > "$work/expected/first.qor"
wait_for 100 same_bytes "$work/relations/first.qor" "$work/expected/first.qor" || fail "first.qor differs"

begin "3b pick the best-scoring pair in the review window and record it with shortcuts"
# The best-scoring candidate: the first (in list order) of those still listed at the highest
# threshold that lists any.
best=""
for t in 1.00 0.95 0.90 0.85 0.80 0.75 0.70 0.65 0.60 0.55 0.50; do
  "$build/tools/velnor-pairs" --threshold $t --resources "$start" --output "$work/expected/best.txt" \
    "$work/texts/one.seg" "$work/texts/two.seg" > /dev/null || fail "velnor-pairs failed"
  best=$(awk 'listing && NF > 1 { sub(/\r$/, ""); print; exit } /^Segment pairs \(/ { listing = 1 }' "$work/expected/best.txt")
  [ -n "$best" ] && break
done
[ -n "$best" ] || fail "no candidate at threshold 0.5"
best_first=${best%% - *}; best_second=${best##* - }
click_on Memo1
xdotool key F2
wait_for 100 has_window "Pair review" || fail "F2 opened no review window"
review=$(window_named "Pair review")
wait_for 100 test -e "$map.review" || fail "the review window wrote no control map"
click_in_review candidatesHeader/1   # Score: the first click sorts highest first
click_in_review candidatesTable
xdotool key ctrl+Home                # the first row chooses its pair in the main window
click_on Memo1
xdotool key ctrl+5 alt+Left ctrl+Return   # the fifth type, Contradiction; <--; Include
click_on Button12
answer_dialog "Save As" "$work/relations/review.qor"
printf "$record2<R SDID=\"two.seg\" SSENT=\"$best_second\" TDID=\"one.seg\" TSENT=\"$best_first\">\\r\\n<RELATION TYPE=\"Contradiction\" JUDGE=\"Ana\"/>\\r\\n</R>\\r\\n" \
  > "$work/expected/review.qor"
wait_for 100 same_bytes "$work/relations/review.qor" "$work/expected/review.qor" || fail "review.qor differs"
# The map's picture: a PNG of the panel with its titles and axes around it.
click_in_review savePicture
answer_dialog "Save As" "$work/relations/map"
wait_for 100 test -s "$work/relations/map.png" || fail "no map picture"
panel=$(awk '$1 == "similarityMap" { print $4 " " $5 }' "$map.review")
picture=$(identify -format '%m %w %h' "$work/relations/map.png")
echo "$picture $panel" | awk '{ exit !($1 == "PNG" && $2 > $4 && $3 > $5) }' ||
  fail "the map picture ($picture) is not a PNG larger than the panel ($panel)"
"$build/tests/xclose" "$review"
wait_for 100 is_gone "$review" "^Pair review\$" || fail "the review window stayed open"

begin "4 segment a text and revise it by hand"
click_on TabbedNotebook1/0   # Text Segmentation
click_for_dialog Button1 Open; answer_dialog Open "$work/texts/plain.txt"
click_and_answer_box Button2 "the 'Done!' box"
wait_for 100 test -s "$work/texts/plain.seg" || fail "the segmenter wrote no plain.seg"
printf 'O Sr. Silva chegou cedo a S\303\243o Paulo.\r\nEle falou com \305\201ukasiewicz.\r\nA greve acabou.\r\n' \
  > "$work/expected/plain.seg"
same_bytes "$work/texts/plain.seg" "$work/expected/plain.seg" || fail "plain.seg differs"
# A correction by hand, then "Segment file" again: answered No (the default), nothing is replaced.
printf 'Corrigido.\r\n' >> "$work/expected/plain.seg"
cp "$work/expected/plain.seg" "$work/texts/plain.seg"
click_and_answer_box Button2 "the question before replacing plain.seg"
same_bytes "$work/texts/plain.seg" "$work/expected/plain.seg" || fail "plain.seg was replaced after No"
# The UTF-8 .seg through the box and back, unchanged.
click_for_dialog Button7 Open; answer_dialog Open "$work/texts/plain.seg"
click_for_dialog Button8 "Save As"; answer_dialog "Save As" "$work/texts/copy.seg"
wait_for 100 same_bytes "$work/texts/copy.seg" "$work/expected/plain.seg" || fail "copy.seg differs from plain.seg"
type_into Memo3 "text to be cleared"
click_on Button9
click_on Button10; click_on Button10   # unwrapped and wrapped again
# The box no longer holds the text saved last: opening over it asks first. No lets it go.
click_on Button7
wait_for 100 has_window Attention || fail "no question before the box's changes go"
xdotool windowfocus --sync "$(window_named Attention)"; xdotool key alt+n
answer_dialog Open "$work/texts/plain.seg"
click_on Memo3
xdotool key ctrl+End
xdotool type --delay 20 "Mais uma frase."
click_for_dialog Button8 "Save As"; answer_dialog "Save As" "$work/texts/revised"
{ cat "$work/expected/plain.seg"; printf 'Mais uma frase.'; } > "$work/expected/revised.seg"
wait_for 100 same_bytes "$work/texts/revised.seg" "$work/expected/revised.seg" || fail "revised.seg differs"

begin "5 reopen, add a relation type, include one more relation and close"
click_on TabbedNotebook1/1   # QOR Structuring
click_on Button5
rm -f "$work/texts/analysis-Velnor.txt"
click_for_dialog Button3 Open; answer_dialog Open "$work/texts/one.seg"
wait_for 100 same_bytes "$work/texts/analysis-Velnor.txt" "$work/expected/report2.txt" ||
  fail "the report after reopening text 1 differs"
click_on Button13                  # Clear the saved relations...
click_on Memo4; xdotool key ctrl+z  # ...and undo it: back to the saved text, so Open asks nothing
click_for_dialog Button14 Open; answer_dialog Open "$work/relations/first.qor"
type_into Edit2 "Restatement"
click_on Button11
type_into ComboBox1 "$first_number - $second_number"   # the pass after reopening chose its first pair
type_into ComboBox3 "Rest"   # completes to the type just added
choose_direction "-"         # -->
click_on BitBtn1
"$build/tests/xclose" "$main"
wait_for 100 has_window Attention || fail "no close prompt"
xdotool windowfocus --sync "$(window_named Attention)"; xdotool key Return   # Yes, the default
answer_dialog "Save As" "$work/relations/final.qor"
wait_for 100 sh -c "! kill -0 $velnor_pid" || fail "the program did not end"
velnor_pid=""
{ printf "$record2"; printf "<R SDID=\"one.seg\" SSENT=\"$first_number\" TDID=\"two.seg\" TSENT=\"$second_number\">\\r\\n<RELATION TYPE=\"Restatement\" JUDGE=\"Ana\"/>\\r\\n</R>\\r\\n"; } \
  > "$work/expected/final.qor"
same_bytes "$work/relations/final.qor" "$work/expected/final.qor" || fail "final.qor differs"
recovery="$work/state/velnor/recovery"
[ -z "$(ls -A "$recovery" 2>/dev/null)" ] || fail "recovery files were left after a clean close: $(ls "$recovery")"

begin "6 include relations, get killed, start again and restore them"
# The text of a window killed without warning comes back from its recovery file.
main_geometry() { awk '$1 == "MainForm" { print $4 "x" $5 }' "$map"; }
rm -f "$map"
"$work/prefix/bin/velnor" > "$work/velnor.log" 2>&1 &
velnor_pid=$!
wait_for 150 test -e "$map" || fail "the program did not show its window again"
main=$(window_named Velnor)
click_for_dialog Button3 Open; answer_dialog Open "$work/texts/one.seg"
click_for_dialog Button4 Open; answer_dialog Open "$work/texts/two.seg"
type_into Edit3 "Rui"
expected_records=""
for pair in "1 - 1" "2 - 2" "3 - 1"; do
  type_into ComboBox1 "$pair"
  xdotool key ctrl+5 ctrl+Return   # Contradiction; Include
  expected_records="$expected_records<R SDID=\"one.seg\" SSENT=\"${pair%% - *}\" TDID=\"two.seg\" TSENT=\"${pair##* - }\">\\r\\n<RELATION TYPE=\"Contradiction\" JUDGE=\"Rui\"/>\\r\\n</R>\\r\\n"
done
printf "$expected_records" > "$work/expected/restored.qor"
# Within two seconds of the last key the recovery file holds every record.
kept_all() { grep -q 'SSENT="3"' "$recovery"/relations-*.recovery; }
wait_for 20 kept_all || fail "two seconds after the last record the recovery file does not hold it"
kill -9 "$velnor_pid"
wait_for 100 sh -c "! kill -0 $velnor_pid" || fail "the program did not die"
rm -f "$map"
"$work/prefix/bin/velnor" > "$work/velnor.log" 2>&1 &
velnor_pid=$!
wait_for 150 test -e "$map" || fail "the program did not start again"
# The window and the offer to restore: the offer is the one that is not the main window's size.
offer_box() {
  for id in $(xdotool search --onlyvisible --name '^velnor$'); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "${WIDTH}x${HEIGHT}" != "$(main_geometry)" ] && { echo "$id"; return 0; }
  done
  return 1
}
wait_for 100 offer_box || fail "no offer to restore the killed window's relations"
box=$(offer_box)
main=$(xdotool search --onlyvisible --name '^velnor$' | grep -v -x "$box" | tail -1)
xdotool windowfocus --sync "$box"; xdotool key Return   # Restore, the default
wait_for 100 is_gone "$box" '^velnor$' || fail "the offer stayed open"
click_on Button12
answer_dialog "Save As" "$work/relations/restored.qor"
wait_for 100 same_bytes "$work/relations/restored.qor" "$work/expected/restored.qor" ||
  fail "the restored relations differ from those included before the kill"
"$build/tests/xclose" "$main"
wait_for 100 sh -c "! kill -0 $velnor_pid" || fail "the program did not end after the restored text was saved"
velnor_pid=""
[ -z "$(ls -A "$recovery" 2>/dev/null)" ] || fail "recovery files were left: $(ls "$recovery")"

begin "7 a corpus project: a pair from the navigator, a relation, the next pair, saved without a Save"
mkdir -p "$work/corpus/greve"
cp "$work/texts/one.seg" "$work/texts/two.seg" "$work/corpus/greve/"
printf 'A greve dos professores continua.\r\nO governo tem um plano para as escolas.\r\n' > "$work/corpus/greve/three.seg"
"$work/prefix/bin/velnor-corpus" init --resources "$start" "$work/corpus" > /dev/null || fail "velnor-corpus init failed"
# The first candidate of a pair, as the pass lists it at the project's threshold.
first_candidate() {
  "$build/tools/velnor-pairs" --resources "$start" --output "$work/expected/pair.txt" "$1" "$2" > /dev/null ||
    fail "velnor-pairs failed"
  awk 'listing && NF > 1 { sub(/\r$/, ""); print; exit } /^Segment pairs \(/ { listing = 1 }' "$work/expected/pair.txt"
}
c1=$(first_candidate "$work/corpus/greve/one.seg" "$work/corpus/greve/three.seg")
c2=$(first_candidate "$work/corpus/greve/one.seg" "$work/corpus/greve/two.seg")
[ -n "$c1" ] && [ -n "$c2" ] || fail "the corpus's pairs have no candidates"
rm -f "$map"
"$work/prefix/bin/velnor" > "$work/velnor.log" 2>&1 &
velnor_pid=$!
wait_for 150 test -e "$map" || fail "the program did not start for the project"
main=$(window_named Velnor)
click_on Memo2
xdotool key ctrl+shift+o
answer_dialog Open "$work/corpus/velnor-project.json"
wait_for 100 has_window "Open project" || fail "the judge's name was not asked"
xdotool windowfocus --sync "$(window_named "Open project")"
xdotool type --delay 20 "ana"; xdotool key Return
wait_for 100 has_window "Project corpus .*" || fail "no project navigator"
navigator=$(window_named "Project corpus .*")
xdotool windowfocus --sync "$navigator"
xdotool key Return                    # the first pair: one.seg - three.seg
click_on Memo2                         # the main window, where the navigator leaves it uncovered
xdotool key ctrl+5 ctrl+Return         # Contradiction on the first candidate; Include
xdotool key F6                         # the next pair not finished: one.seg - two.seg
xdotool key ctrl+5 ctrl+Return         # no type chosen on it yet; Contradiction again; Include
record_of() {
  printf '<R SDID="one.seg" SSENT="%s" TDID="%s" TSENT="%s">\\r\\n<RELATION TYPE="Contradiction" JUDGE="ana"/>\\r\\n</R>\\r\\n' \
    "${2%% - *}" "$1" "${2##* - }"
}
printf "$(record_of three.seg "$c1")$(record_of two.seg "$c2")" > "$work/expected/ana.qor"
wait_for 50 same_bytes "$work/corpus/greve/relations/ana.qor" "$work/expected/ana.qor" ||
  fail "the judge's relations file differs from the two relations included"

begin "7b the curator's queue: the judges' disagreement first, one judge's record taken"
# A second judge saw another type on the first pair's candidate.
printf "$(record_of three.seg "$c1" | sed 's/Contradiction/Elaboration/; s/"ana"/"rui"/')" \
  > "$work/corpus/greve/relations/rui.qor"
click_on Memo2
xdotool key ctrl+shift+c
answer_dialog Open "$work/corpus/velnor-project.json"
wait_for 100 has_window "Curate project" || fail "the curator's name was not asked"
xdotool windowfocus --sync "$(window_named "Curate project")"
xdotool key Return                     # the name offered: curator
wait_for 100 has_window "Curation of corpus .*" || fail "no curator's queue"
xdotool windowfocus --sync "$(window_named "Curation of corpus .*")"
xdotool key ctrl+2                     # rui's record on the unit shown first
printf "$(record_of three.seg "$c1" | sed 's/Contradiction/Elaboration/; s/"ana"/"curator"/')" > "$work/expected/curated.qor"
wait_for 50 same_bytes "$work/corpus/greve/relations/curated.qor" "$work/expected/curated.qor" ||
  fail "the curated file differs from rui's record under the curator's name"
grep -q '"judge": "rui"' "$work/corpus/greve/relations/curated.notes.json" || fail "the notes do not name rui's records"
cmp -s "$work/corpus/greve/relations/ana.qor" "$work/expected/ana.qor" || fail "a judge's file changed in curation"
"$build/tests/xclose" "$main"
wait_for 100 sh -c "! kill -0 $velnor_pid" || fail "the program asked something at close although every relation was saved"
velnor_pid=""

begin "7c the team's round trip: two judges' copies handed out, a relation in each copy's window, gathered"
for judge in bia caio; do
  "$work/prefix/bin/velnor-corpus" handout "$work/corpus" --judge "$judge" --to "$work/copy-$judge" > /dev/null ||
    fail "handout to $judge failed"
  [ ! -e "$work/copy-$judge/greve/relations/ana.qor" ] || fail "$judge's copy holds ana's relations"
done
for judge in bia caio; do
  rm -f "$map"
  XDG_CONFIG_HOME="$work/config-$judge" "$work/prefix/bin/velnor" > "$work/velnor.log" 2>&1 &
  velnor_pid=$!
  wait_for 150 test -e "$map" || fail "the program did not start for $judge's copy"
  main=$(window_named Velnor)
  click_on Memo2
  xdotool key ctrl+shift+o
  answer_dialog Open "$work/copy-$judge/velnor-project.json"
  if wait_for 50 has_window "Open project"; then
    xdotool windowfocus --sync "$(window_named "Open project")"
    xdotool type --delay 20 "$judge"; xdotool key Return
  fi
  wait_for 100 has_window "Project corpus .*" || fail "no project navigator in $judge's copy"
  xdotool windowfocus --sync "$(window_named "Project corpus .*")"
  xdotool key Return                   # the first pair: one.seg - three.seg
  click_on Memo2
  xdotool key ctrl+5 ctrl+Return       # Contradiction on the first candidate; Include
  printf "$(record_of three.seg "$c1" | sed "s/\"ana\"/\"$judge\"/")" > "$work/expected/$judge.qor"
  wait_for 50 same_bytes "$work/copy-$judge/greve/relations/$judge.qor" "$work/expected/$judge.qor" ||
    fail "$judge's relations file in the copy differs from the relation included"
  "$build/tests/xclose" "$main"
  wait_for 100 sh -c "! kill -0 $velnor_pid" || fail "the program did not end in $judge's copy"
  velnor_pid=""
done
"$work/prefix/bin/velnor-corpus" gather "$work/corpus" "$work/copy-bia" "$work/copy-caio" > "$work/gather.txt" 2>&1 ||
  fail "gather failed: $(cat "$work/gather.txt")"
for judge in bia caio; do
  cmp -s "$work/corpus/greve/relations/$judge.qor" "$work/expected/$judge.qor" ||
    fail "the project's $judge.qor is not what $judge recorded in the copy"
  cmp -s "$work/corpus/greve/relations/$judge.progress.json" "$work/copy-$judge/greve/relations/$judge.progress.json" ||
    fail "the project's $judge.progress.json is not the copy's"
done
cmp -s "$work/corpus/greve/relations/ana.qor" "$work/expected/ana.qor" || fail "gather changed ana's relations"
(cd "$work/corpus" && find . -type f ! -path './.velnor/*' -exec sha256sum {} + | sort) > "$work/before-again.txt"
"$work/prefix/bin/velnor-corpus" gather "$work/corpus" "$work/copy-bia" "$work/copy-caio" > "$work/gather2.txt" 2>&1 ||
  fail "a second gather failed: $(cat "$work/gather2.txt")"
(cd "$work/corpus" && find . -type f ! -path './.velnor/*' -exec sha256sum {} + | sort) > "$work/after-again.txt"
cmp -s "$work/before-again.txt" "$work/after-again.txt" || fail "a second gather of the same copies changed the project"

begin "8 the window in Brazilian Portuguese"
# The locale need not be generated in the C library: Qt takes the language from LANG and LC_ALL
# (and from LANGUAGE, which would come first and so is left out).
rm -f "$map" "$map.captions"
# Settings of their own from here on: the project opened above would be offered again at start.
export XDG_CONFIG_HOME="$work/config-later"
env -u LANGUAGE LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8 "$work/prefix/bin/velnor" > "$work/velnor.log" 2>&1 &
velnor_pid=$!
wait_for 150 test -e "$map" || fail "the program did not start under pt_BR"
grep -q -x "$(printf 'BitBtn1\tIncluir')" "$map.captions" ||
  fail "the Include button is not captioned in Portuguese: $(grep '^BitBtn1' "$map.captions")"
"$build/tests/xclose" "$(window_named Velnor)"
wait_for 100 sh -c "! kill -0 $velnor_pid" || fail "the program did not end under pt_BR"
velnor_pid=""

begin "9 at a scale factor of 2 the window fits the screen and its pages scroll to the relations' Save"
# This display is 1024 x 768: the designed window, 1708 x 1128 pixels at this scale, would not fit.
rm -f "$map"
QT_SCALE_FACTOR=2 "$work/prefix/bin/velnor" > "$work/velnor.log" 2>&1 &
velnor_pid=$!
wait_for 150 test -e "$map" || fail "the program did not start at a scale factor of 2"
main=$(window_named Velnor)
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" -le 1024 ] && [ "$HEIGHT" -le 768 ] || fail "the window (${WIDTH}x$HEIGHT) does not fit the 1024x768 screen"
# From text 1's view, which shows at the top left, the Tab key walks the page to the Save
# button of the relations, scrolling it into view; Space presses it.
point=$(centre_of Memo1) || fail "no Memo1 in the control map"
xdotool windowfocus --sync "$main"
xdotool mousemove $((${point% *} * 2)) $((${point#* } * 2)) click 1
for control in Edit5 Button4 Button6 Memo2 ComboBox1 ComboBox3 ComboBox4 BitBtn1 Edit2 Button11 Edit3 Memo4 Button14 \
               Button12; do
  xdotool key Tab
done
xdotool key space
answer_dialog "Save As" "$work/relations/scaled.qor"
wait_for 100 test -e "$work/relations/scaled.qor" || fail "the relations' Save button was not reached"
"$build/tests/xclose" "$main"
wait_for 100 sh -c "! kill -0 $velnor_pid" || fail "the program did not end at a scale factor of 2"
velnor_pid=""

rm -rf "$work"
echo "end-to-end on display $DISPLAY, style ${QT_STYLE_OVERRIDE:-default}: all steps passed"
