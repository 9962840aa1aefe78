#!/bin/sh
# One version for the package: the newest entry of debian/changelog names it, and --version, the AppStream
# release (with the entry's date) and the man page's header say the same.
set -eu
launcher=$1 changelog=$2 metainfo=$3 manpage=$4
want=$(sed -n '1s/^porcamo (\([^)]*\)).*/\1/p' "$changelog")
[ -n "$want" ] || { echo "the changelog's first line names no version"; exit 1; }
stamp=$(sed -n 's/^ -- .*  \(.*\)$/\1/p' "$changelog" | head -n 1)
date=$(date -u -d "$stamp" +%Y-%m-%d)
month=$(LC_ALL=C date -u -d "$stamp" '+%B %Y')
got=$("$launcher" --version)
[ "$got" = "porcamo $want" ] || { echo "--version says '$got', the changelog $want"; exit 1; }
grep -q "<release version=\"$want\" date=\"$date\">" "$metainfo" || {
  echo "the AppStream release is not $want of $date:"; grep -n "<release " "$metainfo"; exit 1; }
head -n 1 "$manpage" | grep -qF ".TH PORCAMO 6 \"$month\" \"porcamo $want\"" || {
  echo "the man page's header is not $want of $month:"; head -n 1 "$manpage"; exit 1; }
echo ok
