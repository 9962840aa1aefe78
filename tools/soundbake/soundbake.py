#!/usr/bin/env python3
"""Bakes the sound recipes (assets/sounds/recipes/*.py) into OGG Vorbis files under <out>/sound/.

Each recipe renders float samples in plain Python; sox adds reverb and encodes. Recipes are rendered in
parallel worker processes. Usage:
  soundbake.py --recipes assets/sounds/recipes --out <asset dir> [--jobs N] [--only name,...]
  soundbake.py --recipes assets/sounds/recipes --list        (prints the output paths, one a line)
  soundbake.py --measure <asset dir>                          (prints a table of peak, RMS and length)
"""
import argparse
import importlib.util
import math
import os
import re
import subprocess
import sys
import tempfile
import time
from array import array
from itertools import accumulate
from operator import mul
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import synth  # noqa: E402
from recipe import Effect, Loop  # noqa: E402

SOUND_DIR = 'sound'


def load_recipes(folder):
    """Every Effect and Loop listed in SOUNDS of the recipe modules, by name (a name twice is an error)."""
    found = {}
    for fname in sorted(os.listdir(folder)):
        if not fname.endswith('.py') or fname.startswith('_'):
            continue
        path = os.path.join(folder, fname)
        loader = importlib.util.spec_from_file_location('recipes_' + fname[:-3], path)
        module = importlib.util.module_from_spec(loader)
        loader.loader.exec_module(module)
        for r in getattr(module, 'SOUNDS', []):
            if r.name in found:
                raise SystemExit(f'soundbake: {fname}: sound "{r.name}" is defined twice')
            found[r.name] = (path, r)
    return found


def to_channels(rendered):
    if isinstance(rendered, synth.Song):
        rendered = rendered.buffer
    if isinstance(rendered, synth.Stereo):
        return [rendered.left, rendered.right]
    return [array('f', rendered)]


def interleave(channels):
    if len(channels) == 1:
        return channels[0]
    out = array('f', bytes(4 * 2 * len(channels[0])))
    out[0::2], out[1::2] = channels
    return out


def deinterleave(data, count):
    return [data[c::count] for c in range(count)]


def sox_raw(count):
    return ['-t', 'raw', '-e', 'floating-point', '-b', '32', '-r', str(synth.RATE), '-c', str(count)]


def run_sox(args):
    proc = subprocess.run(['sox', '-V1'] + args, capture_output=True, text=True)
    if proc.returncode != 0:
        raise RuntimeError('sox ' + ' '.join(args) + ': ' + proc.stderr.strip())


def apply_reverb(channels, reverb, workdir, tag):
    if not reverb:
        return channels
    src, dst = os.path.join(workdir, tag + '_in.raw'), os.path.join(workdir, tag + '_wet.raw')
    interleave(channels).tofile(open(src, 'wb'))
    run_sox(sox_raw(len(channels)) + [src] + sox_raw(len(channels)) + [dst, 'reverb'] + reverb)
    data = array('f')
    with open(dst, 'rb') as f:
        data.frombytes(f.read())
    return deinterleave(data, len(channels))


def level_of(channels, window=0.05):
    """Sample peak, overall RMS and the loudest RMS over a sliding window (steps of a fifth of it)."""
    peak = max(synth.peak(c) for c in channels)
    squares = [array('d', map(mul, c, c)) for c in channels]
    total = sum(math.fsum(sq) for sq in squares)
    count = sum(len(c) for c in channels)
    rms = math.sqrt(total / max(1, count))
    w = min(synth.samples(window), len(channels[0]))
    loud = 0.0
    for sq in squares:
        sums = list(accumulate(sq, initial=0.0))
        for k in range(0, len(sq) - w + 1, max(1, w // 5)):
            loud = max(loud, (sums[k + w] - sums[k]) / w)
    return peak, rms, math.sqrt(loud)


def db(x):
    return 20.0 * math.log10(x) if x > 0 else -math.inf


def gain_for(recipe, peak, rms, loud):
    to_peak = 10 ** (recipe.peak_db / 20.0) / peak
    if isinstance(recipe, Loop):
        return min(to_peak, 10 ** (recipe.rms_db / 20.0) / rms)
    return min(to_peak, 10 ** (recipe.loud_db / 20.0) / loud)


def bake_one(folder, name, out_dir):
    """Renders, reverbs, levels and encodes one recipe; returns (name, seconds spent, peak dB, RMS dB).
    The worker loads the recipes itself: recipe functions from a file loaded by path do not pickle."""
    started = time.monotonic()
    recipe = load_recipes(folder)[name][1]
    channels = to_channels(recipe.render())
    with tempfile.TemporaryDirectory(prefix='soundbake-') as work:
        if isinstance(recipe, Loop):
            n = len(channels[0])
            doubled = [c + c for c in channels]
            channels = [c[n:] for c in apply_reverb(doubled, recipe.reverb, work, recipe.name)]
        else:
            if recipe.tail:
                channels = [synth.pad(c, recipe.tail) for c in channels]
            channels = apply_reverb(channels, recipe.reverb, work, recipe.name)
        peak, rms, loud = level_of(channels)
        if peak <= 0:
            raise RuntimeError(f'{recipe.name}: the recipe rendered silence')
        g = gain_for(recipe, peak, rms, loud)
        raw = os.path.join(work, recipe.name + '.raw')
        interleave([synth.times(c, g) for c in channels]).tofile(open(raw, 'wb'))
        target = os.path.join(out_dir, SOUND_DIR, recipe.name + '.ogg')
        tmp_target = target + '.tmp.ogg'
        run_sox(sox_raw(len(channels)) + [raw, '-C', str(recipe.quality), tmp_target])
        os.replace(tmp_target, target)
    return recipe.name, time.monotonic() - started, db(peak * g), db(rms * g), db(loud * g)


def measure(asset_dir):
    """Length, peak and RMS of every baked sound as sox reports them, and its loudest 50 ms, after decoding."""
    folder = os.path.join(asset_dir, SOUND_DIR)
    rows = []
    for fname in sorted(os.listdir(folder)):
        if not fname.endswith('.ogg'):
            continue
        path = os.path.join(folder, fname)
        proc = subprocess.run(['sox', path, '-n', 'stats'], capture_output=True, text=True)
        stats = {}
        for line in proc.stderr.splitlines():  # label, then the overall figure (then one per channel)
            parts = re.split(r'\s{2,}', line.strip())
            if len(parts) >= 2:
                stats[parts[0]] = parts[1]
        info = subprocess.run(['soxi', '-c', path], capture_output=True, text=True).stdout.strip()
        decoded = subprocess.run(['sox', path] + sox_raw(int(info)) + ['-'], capture_output=True).stdout
        data = array('f')
        data.frombytes(decoded)
        loud = level_of(deinterleave(data, int(info)))[2]
        rows.append((fname[:-4], stats.get('Length s', '?'), stats.get('Pk lev dB', '?'),
                     stats.get('RMS lev dB', '?'), '%.1f' % db(loud), info, os.path.getsize(path)))
    print('| sound | length s | peak dBFS | RMS dBFS | loudest 50 ms, RMS dBFS | channels | bytes |')
    print('|---|---|---|---|---|---|---|')
    for r in rows:
        print('| %s | %s | %s | %s | %s | %s | %d |' % r)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--recipes', help='folder of recipe modules')
    ap.add_argument('--out', help='asset directory; sounds go to <out>/sound/')
    ap.add_argument('--jobs', type=int, default=min(4, os.cpu_count() or 1))
    ap.add_argument('--only', default='', help='comma-separated names to bake (default: all)')
    ap.add_argument('--list', action='store_true', help='print the output paths relative to the asset dir')
    ap.add_argument('--measure', metavar='ASSET_DIR', help='print loudness figures of baked sounds')
    args = ap.parse_args()

    if args.measure:
        measure(args.measure)
        return 0
    if not args.recipes:
        ap.error('--recipes is required')
    recipes = load_recipes(args.recipes)
    if args.list:
        for name in sorted(recipes):
            print(f'{SOUND_DIR}/{name}.ogg')
        return 0
    if not args.out:
        ap.error('--out is required')
    wanted = [n for n in args.only.split(',') if n] or sorted(recipes)
    unknown = [n for n in wanted if n not in recipes]
    if unknown:
        ap.error('unknown sound(s): ' + ', '.join(unknown))
    os.makedirs(os.path.join(args.out, SOUND_DIR), exist_ok=True)

    # Longest first, so the music loops do not end up last on a busy worker.
    order = sorted(wanted, key=lambda n: isinstance(recipes[n][1], Loop), reverse=True)
    started = time.monotonic()
    failed = False
    with ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {pool.submit(bake_one, args.recipes, n, args.out): n for n in order}
        for fut, name in futures.items():
            try:
                name, spent, pk, rms, loud = fut.result()
                print(f'soundbake: {name:9s} {spent:5.1f} s  peak {pk:6.1f}  RMS {rms:6.1f}  '
                      f'loudest 50 ms {loud:6.1f} dBFS')
            except Exception as exc:  # report every failing recipe, then fail the bake
                print(f'soundbake: {name}: {exc}', file=sys.stderr)
                failed = True
    print(f'soundbake: {len(order)} sounds in {time.monotonic() - started:.1f} s')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
