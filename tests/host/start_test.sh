#!/bin/sh
# Runs a short headless script through the given launcher and checks what the player would meet first.
set -eu
launcher=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/script" <<SCRIPT
datadir $work/data
screen 1080 1920
launch
advance 0.5
dump
quit
SCRIPT
PORCAMO_VERBOSE=1 "$launcher" --headless --script "$work/script" > "$work/out" 2> "$work/err" || {
  echo "launcher failed"; cat "$work/err"; exit 1; }
# One dump line and a running scene; asked for every line, the initialisation hook's debug line tagged "main"
# on stderr.
lines=$(wc -l < "$work/out")
[ "$lines" -eq 1 ] || { echo "expected one dump line, got $lines"; cat "$work/out"; exit 1; }
grep -q '^D/main: ' "$work/err" || { echo "no debug line tagged main"; cat "$work/err"; exit 1; }
# Not asked (or PORCAMO_VERBOSE=0), stderr holds no debug or info line; --verbose asks as the variable does.
PORCAMO_VERBOSE=0 "$launcher" --headless --script "$work/script" > /dev/null 2> "$work/quiet" || {
  echo "quiet launch failed"; cat "$work/quiet"; exit 1; }
if grep -q '^[VDI]/' "$work/quiet"; then echo "debug or info lines on a normal run:"; cat "$work/quiet"; exit 1; fi
env -u PORCAMO_VERBOSE "$launcher" --verbose --headless --script "$work/script" > /dev/null 2> "$work/loud" || {
  echo "--verbose launch failed"; cat "$work/loud"; exit 1; }
grep -q '^D/main: ' "$work/loud" || { echo "--verbose shows no debug line"; cat "$work/loud"; exit 1; }
# With no display to open the window on, one error line and a non-zero status, at once (not a window no one
# sees, running until killed); also when DISPLAY names no server. A window's start, so, as for the window tests,
# a sanitizer build checks no leaks there: SDL's video start keeps D-Bus's allocations to the end.
mkdir -m 700 "$work/runtime"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS
for display in none :99999; do
  status=0
  if [ "$display" = none ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u PORCAMO_VERBOSE XDG_RUNTIME_DIR="$work/runtime" \
      timeout 20 "$launcher" --datadir "$work/nodisplay" > "$work/nd-out" 2> "$work/nd-err" || status=$?
  else
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u PORCAMO_VERBOSE DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" \
      timeout 20 "$launcher" --datadir "$work/nodisplay" > "$work/nd-out" 2> "$work/nd-err" || status=$?
  fi
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || { echo "display $display: status $status"; cat "$work/nd-err"; exit 1; }
  [ "$(wc -l < "$work/nd-err")" -eq 1 ] && grep -q '^E/Window: no display' "$work/nd-err" || {
    echo "display $display: not one error line:"; cat "$work/nd-err"; exit 1; }
done
grep -q '"scene":"[A-Za-z]*Scene"' "$work/out" || { echo "no running scene"; cat "$work/out"; exit 1; }
# A bad command stops the script with its line number and a non-zero status.
printf 'launch\nfly 3\n' > "$work/bad"
if "$launcher" --headless --script "$work/bad" > /dev/null 2> "$work/err2"; then
  echo "bad script succeeded"; exit 1
fi
grep -q "line 2: " "$work/err2" || { echo "bad line not named"; cat "$work/err2"; exit 1; }
# Paths holding emoji and CJK reach the game as the same bytes the shell passed, whatever the locale says.
name='cat-😀-猫の道'
mkdir "$work/$name"
printf 'set UDSTAR001 3\nlaunch\ndump\n' > "$work/$name/script.txt"
for lang in C.UTF-8 C; do
  rm -rf "$work/data-$name"
  LANG=$lang LC_ALL='' "$launcher" --headless --datadir "$work/data-$name" --script "$work/$name/script.txt" \
    > "$work/out3" 2> "$work/err3" || { echo "non-ASCII paths failed under LANG=$lang"; cat "$work/err3"; exit 1; }
  grep -q '"UDSTAR001":3' "$work/out3" || { echo "no dump under LANG=$lang"; cat "$work/out3"; exit 1; }
  [ -f "$work/data-$name/store.sqlite" ] || { echo "datadir renamed under LANG=$lang"; ls "$work"; exit 1; }
done
echo ok
