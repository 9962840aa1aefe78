#!/usr/bin/env python3
"""Checks the baked sounds: every sound the game plays exists, decodes, has the length its use needs, is
levelled (no clipping, not near-silent) and, for the music loops, joins its end to its start without a click.

Usage: check_sounds.py ASSET_DIR"""
import os
import subprocess
import sys
from array import array

EFFECTS = ['button1', 'del', 'eat', 'drop', 'move', 'nekoget', 'tekoteko', 'star', 'ok1', 'ng1', 'ng2',
           'close', 'open']
# name -> (shortest, longest) in seconds
LENGTHS = {name: (0.03, 1.0) for name in EFFECTS}
LENGTHS['ok2'] = (2.0, 3.0)  # the clear jingle, played once as music
LOOPS = {'title': (20.0, 60.0), 'game': (20.0, 60.0), 'end': (20.0, 60.0)}
LENGTHS.update(LOOPS)
PEAK_MAX = 10 ** (-1.0 / 20)  # -1 dBFS: headroom kept after encoding
PEAK_MIN = 10 ** (-16.0 / 20)  # quieter than this would vanish under the music


def soxi(flag, path):
    info = subprocess.run(['soxi', flag, path], capture_output=True, text=True)
    if info.returncode != 0 or not info.stdout.strip().isdigit():
        raise ValueError(info.stderr.strip() or 'soxi failed')
    return int(info.stdout)


def decode(path):
    """(rate, channels, samples as floats) via sox."""
    rate, channels = (soxi(flag, path) for flag in ('-r', '-c'))
    raw = subprocess.run(['sox', path, '-t', 'raw', '-e', 'floating-point', '-b', '32', '-'],
                         capture_output=True)
    if raw.returncode != 0:
        raise ValueError(raw.stderr.decode(errors='replace').strip())
    data = array('f')
    data.frombytes(raw.stdout)
    return rate, channels, data


def seam_problem(channels, data):
    """A loop's jump from its last sample to its first must be no bigger than its ordinary steps."""
    for c in range(channels):
        x = data[c::channels]
        steps = sorted(abs(x[k + 1] - x[k]) for k in range(0, len(x) - 1, 3))
        typical = steps[int(len(steps) * 0.999)]
        seam = abs(x[0] - x[-1])
        if seam > max(typical, 1e-3):
            return f'channel {c}: jump of {seam:.4f} at the loop point (99.9 % of steps are below {typical:.4f})'
    return None


def check(asset_dir):
    problems = []
    for name, (shortest, longest) in sorted(LENGTHS.items()):
        rel = f'sound/{name}.ogg'
        path = os.path.join(asset_dir, rel)
        if not os.path.isfile(path):
            problems.append(f'{rel}: missing')
            continue
        try:
            rate, channels, data = decode(path)
        except ValueError as e:
            problems.append(f'{rel}: does not decode: {e}')
            continue
        seconds = len(data) / channels / rate
        if not shortest <= seconds <= longest:
            problems.append(f'{rel}: {seconds:.3f} s long, outside {shortest} … {longest} s')
        peak = max(abs(v) for v in data) if data else 0.0
        if not PEAK_MIN <= peak <= PEAK_MAX:
            problems.append(f'{rel}: peak {peak:.3f} outside {PEAK_MIN:.3f} … {PEAK_MAX:.3f} (-16 … -1 dBFS)')
        if name in LOOPS and data:
            seam = seam_problem(channels, data)
            if seam:
                problems.append(f'{rel}: {seam}')
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(sys.argv[1])
    for p in problems:
        print('check_sounds: ' + p)
    print(f'check_sounds: {len(LENGTHS)} sounds, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
