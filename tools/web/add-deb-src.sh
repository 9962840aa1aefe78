#!/usr/bin/env bash
# Gives apt a deb-src entry for every deb entry it has, so that the web build can fetch Debian's own sources of
# its libraries (apt-get source). Does nothing when apt already knows a source index.
# Usage: add-deb-src.sh [sudo]
set -euo pipefail
sudo=${1:-}
if apt-get indextargets --format '$(IDENTIFIER)' 2>/dev/null | grep -qx Sources; then
  exit 0
fi
out=/etc/apt/sources.list.d/porcamo-deb-src.sources
entries=$(python3 - <<'PY'
import glob, re
stanzas = []
for path in sorted(glob.glob('/etc/apt/sources.list.d/*.sources')):
    if path.endswith('porcamo-deb-src.sources'):
        continue
    for block in re.split(r'\n\s*\n', open(path).read()):
        lines = [l for l in block.splitlines() if l.strip() and not l.lstrip().startswith('#')]
        fields = {}
        for l in lines:
            if ':' in l and not l[0].isspace():
                k, v = l.split(':', 1)
                fields[k.strip().lower()] = v.strip()
        if 'deb' not in fields.get('types', '').split() or fields.get('enabled', 'yes') == 'no':
            continue
        stanzas.append('\n'.join('Types: deb-src' if l.lower().startswith('types:') else l for l in lines))
for path in ['/etc/apt/sources.list'] + sorted(glob.glob('/etc/apt/sources.list.d/*.list')):
    try:
        text = open(path).read()
    except OSError:
        continue
    for l in text.splitlines():
        m = re.match(r'\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s*(.*)', l)
        if m:
            stanzas.append('Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s' % (m.group(2), m.group(3), m.group(4)))
print('\n\n'.join(stanzas))
PY
)
if [ -z "$entries" ]; then
  echo "add-deb-src: no deb entry found to mirror" >&2
  exit 1
fi
echo "add-deb-src: adding source entries in $out"
printf '%s\n' "$entries" | $sudo tee "$out" >/dev/null
$sudo apt-get update -qq
