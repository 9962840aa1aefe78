"""Instruments for the music loops and jingles: each takes (frequency Hz, length s) and returns a mono note."""
import math
from functools import lru_cache

from synth import (RATE, SINE, SOFT_SAW, TRIANGLE, adsr, biquad, fm, karplus, lowpass1, mix_into, noise, osc,
                   partial, perc, plus, samples, sweep, times, vibrato, zeros)


def kalimba(freq, length, ping=0.12):
    """A thumb-piano tine: warm fundamental with a quick inharmonic ping on the attack."""
    n = samples(max(length, 0.9))
    body = times(osc(freq, n), times(perc(n, 0.003, 0.45, 0.05), 0.8))
    mix_into(body, partial(freq * 5.4, n, 0.025, 0.001, ping), 0)
    mix_into(body, partial(freq * 2.0, n, 0.12, 0.002, 0.18), 0)
    return body


def soft_kalimba(freq, length):
    """The kalimba with a softer attack, for music that plays for minutes."""
    return kalimba(freq, length, ping=0.04)


def marimba(freq, length):
    """Soft mallet on wood: the fourth harmonic dies fast, so it is round and never harsh."""
    n = samples(max(length, 0.7))
    body = times(osc(freq, n), times(perc(n, 0.004, 0.32, 0.04), 0.85))
    mix_into(body, partial(freq * 4.0, n, 0.04, 0.002, 0.15), 0)
    return body


def flute(freq, length):
    """A soft lead with a delayed vibrato; held for the note's length plus a short release."""
    n = samples(length + 0.12)
    tone = osc(vibrato(freq, n, 5.2, 0.006, 0.18), n, ((1, 1.0), (2, 0.18), (3, 0.07)))
    return times(tone, adsr(n, 0.05, 0.2, 0.75, 0.14))


def pad(freq, length):
    """Three slightly detuned triangles with a slow swell: a calm bed under the game music."""
    n = samples(length + 0.6)
    cents = (-7.0, 0.0, 6.0)
    voices = [osc(freq * 2 ** (c / 1200.0), n, TRIANGLE, phase=i * 0.31) for i, c in enumerate(cents)]
    env = adsr(n, 0.45, 0.5, 0.85, 0.6)
    return times(times(plus(*voices), env), 1.0 / 3.0)


def bass(freq, length):
    """Round plucked bass."""
    n = samples(length + 0.05)
    tone = osc(freq, n, ((1, 1.0), (2, 0.3), (3, 0.08)))
    return times(tone, times(perc(n, 0.004, 0.5, 0.06), adsr(n, 0.001, 0.0, 1.0, 0.05)))


def koto(freq, length):
    """A plucked string with a little bite, for the Japanese-flavoured lines."""
    n = samples(max(length, 0.8))
    s = karplus(freq, n, damping=0.995, brightness=0.55, seed=int(freq) % 97)
    return times(s, perc(n, 0.001, 0.6, 0.05))


def bell(freq, length):
    """A glockenspiel-like FM bell (harmonic ratio, the index decays so the attack shines)."""
    n = samples(max(length, 1.0))
    tone = fm(freq, 2.0, 1.6, n, index_decay=6.0)
    return times(tone, perc(n, 0.001, 0.35, 0.05))


def brass(freq, length):
    """A soft brass-like stab: a low-passed saw that opens on the attack."""
    n = samples(length + 0.08)
    saw = osc(vibrato(freq, n, 5.5, 0.004, 0.2), n, SOFT_SAW)
    cutoff = [freq * (1.5 + 4.0 * math.exp(-k / (0.08 * RATE))) for k in range(n)]
    return times(lowpass1(saw, cutoff), adsr(n, 0.02, 0.15, 0.7, 0.08))


# --- drums: pre-rendered hits, made once per set of arguments (a song places the same hit many times) ----

@lru_cache(maxsize=None)
def soft_kick():
    n = samples(0.3)
    tone = osc(sweep(140.0, 48.0, n), n)
    return times(tone, perc(n, 0.002, 0.09, 0.02))


@lru_cache(maxsize=None)
def shaker(seed=5, length=0.06):
    n = samples(length)
    hiss = biquad(noise(n, seed), 'highpass', 6000.0, 0.7)
    return times(hiss, perc(n, 0.004, length / 3.0, 0.01))


@lru_cache(maxsize=None)
def wood_tick(freq=1800.0):
    n = samples(0.06)
    tone = times(osc(freq, n), perc(n, 0.0005, 0.012, 0.005))
    knock = times(biquad(noise(n, 11), 'bandpass', freq * 1.4, 3.0), perc(n, 0.0005, 0.006, 0.004))
    return plus(tone, times(knock, 0.6))


@lru_cache(maxsize=None)
def clap(seed=9):
    n = samples(0.18)
    burst = biquad(noise(n, seed), 'bandpass', 1400.0, 1.2)
    env = zeros(n)
    for start in (0.0, 0.011, 0.022):
        s = samples(start)
        part = perc(n - s, 0.0005, 0.01 if start < 0.02 else 0.05, 0.01)
        for k, v in enumerate(part):
            env[s + k] += v
    return times(burst, env)


@lru_cache(maxsize=None)
def triangle_ting(freq=4200.0):
    """A small triangle (the instrument) strike for festive accents."""
    n = samples(0.6)
    tone = fm(freq, 1.41, 0.8, n, index_decay=4.0)
    return times(tone, perc(n, 0.001, 0.18, 0.05))


__all__ = ['kalimba', 'soft_kalimba', 'marimba', 'flute', 'pad', 'bass', 'koto', 'bell', 'brass', 'soft_kick', 'shaker',
           'wood_tick', 'clap', 'triangle_ting', 'SINE', 'zeros']
