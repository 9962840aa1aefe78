#!/usr/bin/env bash
# Remakes the README's screenshots (docs/*.png, 240 px wide) with the headless driver and ImageMagick.
# Usage: docs/captures.sh [BUILD_DIR]   (default build; run ./run or build first)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build}/porcamo_native
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Design points on the default 1080 x 1920 screen: cell (x, y) is at ((x + 0.5) * 46 + 33, (y + 0.5) * 46 + 108).
play() { # NAME SCRIPT: one headless run from a fresh data directory, in English, how-to-play already seen
  printf 'language en\ndatadir %s\nset UDHOWTOPLAY 1\n%s\n' "$tmp/$1" "$2" | "$game" --headless --script - >/dev/null
}
# The title after the logo, and level selection with level 1 cleared and two levels open.
play title "launch
advance 2.5
capture $tmp/title.png"
play select-level "set UDSTAR001 3
set SOPEN002 1
set UDSTAR002 2
set SOPEN003 1
launch
advance 2.5
tap 240 135
advance 1.0
capture $tmp/select-level.png"
play play "level 12
launch
advance 1.0
capture $tmp/play.png"
# Level 1 from launch to its last winning tap.
level1_won="level 1
launch
advance 0.5
tap 56 361
advance 3.5
tap 286 407
advance 3.5
tap 194 361
advance 3.5
tap 102 131"
# Level 1's last winning tap: the cat lands in the bottom row and walks off to the left.
play cat-escape "$level1_won
advance 1.9
capture $tmp/cat-escape.png"
# Level 2 with its seven moves used up.
play not-cleared "level 2
launch
advance 0.5
tap 102 453
advance 3.5
tap 56 407
advance 3.5
tap 148 407
advance 3.5
tap 240 361
advance 3.5
tap 148 315
advance 3.5
tap 240 315
advance 3.5
tap 56 131
advance 7
capture $tmp/not-cleared.png"

# Level 1 played out: the clear panel with its stars, once the presentation is over.
play clear "$level1_won
advance 9
capture $tmp/clear.png"
# The pause button (42, H - 56 on a screen 853 units tall) over level 12.
play pause "level 12
launch
advance 1.0
tap 42 797
advance 0.5
capture $tmp/pause.png"

for name in title select-level play cat-escape not-cleared clear pause; do
  convert "$tmp/$name.png" -resize 240x -strip -define png:compression-level=9 "docs/$name.png"
done
echo "docs: title.png select-level.png play.png cat-escape.png not-cleared.png clear.png pause.png"
