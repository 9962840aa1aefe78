"""Recipes of the sound effects: short, soft, in F major, levelled to about -3 dBFS peak by soundbake."""
import math

from instruments import bell, brass, kalimba
from recipe import Effect
from synth import (SINE, SOFT_SQUARE, TRIANGLE, adsr, biquad, contour, fade, hz, lowpass1, mix_into, noise, osc,
                   pad, perc, plus, samples, sweep, times, vibrato, zeros)


def button1():
    """A wooden click: two short resonances of a small block plus the knock of the hit."""
    n = samples(0.09)
    ring = times(osc(hz('C6'), n), perc(n, 0.0005, 0.018, 0.01))
    upper = times(osc(hz('C6') * 2.31, n), perc(n, 0.0005, 0.007, 0.005))
    knock = times(biquad(noise(n, 21), 'bandpass', 2600.0, 2.5), perc(n, 0.0003, 0.004, 0.004))
    return plus(ring, times(upper, 0.45), times(knock, 0.7))


def pop():
    """A bubble pop: a quick upward blip that lands on A5."""
    n = samples(0.14)
    f = sweep(hz('A4'), hz('A5'), samples(0.035)) + [hz('A5')] * (n - samples(0.035))
    tone = times(osc(f, n, ((1, 1.0), (2, 0.15))), perc(n, 0.001, 0.03, 0.02))
    click = times(biquad(noise(n, 4), 'highpass', 3000.0), perc(n, 0.0002, 0.002, 0.002))
    return plus(tone, times(click, 0.3))


def eat():
    """A tiny 'nom': a low, nasal blip with a drop in pitch. It repeats every 0.06 s, so it is short."""
    n = samples(0.085)
    f = sweep(hz('C4') * 1.02, hz('A3'), n)
    tone = osc(f, n, ((1, 1.0), (2, 0.5), (3, 0.2)))
    return times(lowpass1(tone, 900.0), perc(n, 0.006, 0.03, 0.015))


def drop():
    """A soft thud: a falling low tone with a muffled knock, audible on small speakers too."""
    n = samples(0.22)
    tone = times(osc(sweep(hz('F3'), hz('F2'), n), n, ((1, 1.0), (2, 0.35), (3, 0.1))), perc(n, 0.002, 0.05, 0.03))
    knock = times(lowpass1(noise(n, 7), 700.0), perc(n, 0.001, 0.02, 0.02))
    return plus(tone, times(knock, 1.6))


def move():
    """A slide: band-passed noise that swells and falls, its centre drifting down."""
    n = samples(0.3)
    centre = sweep(1800.0, 700.0, n)
    hiss = biquad(noise(n, 12), 'bandpass', centre, 1.6)
    env = adsr(n, 0.08, 0.12, 0.6, 0.1)
    rumble = times(osc(sweep(hz('C3'), hz('A2'), n), n, TRIANGLE), adsr(n, 0.05, 0.1, 0.5, 0.1))
    return plus(times(hiss, env), times(rumble, 0.12))


def nekoget():
    """A happy meow ('mi-a-ow'): a buzzy voice through three moving formants, pitch rising then falling."""
    n = samples(0.62)
    pitch = contour([(0.0, 620.0), (0.12, 880.0), (0.3, 840.0), (0.62, 560.0)], n)
    source = osc(vibrato_curve(pitch, 6.0, 0.012), n, ((1, 1.0), (2, 0.7), (3, 0.5), (4, 0.35), (5, 0.25),
                                                      (6, 0.18), (7, 0.12), (8, 0.08)))
    f1 = contour([(0.0, 350.0), (0.15, 850.0), (0.4, 700.0), (0.62, 420.0)], n)
    f2 = contour([(0.0, 2300.0), (0.15, 1500.0), (0.4, 1100.0), (0.62, 850.0)], n)
    f3 = contour([(0.0, 3000.0), (0.3, 2700.0), (0.62, 2500.0)], n)
    voice = plus(times(biquad(source, 'bandpass', f1, 5.0), 1.0), times(biquad(source, 'bandpass', f2, 7.0), 0.7),
                 times(biquad(source, 'bandpass', f3, 9.0), 0.35))
    return times(voice, adsr(n, 0.04, 0.2, 0.8, 0.18))


def vibrato_curve(freqs, rate, depth):
    w = 2.0 * math.pi * rate / 44100.0
    return [f * (1.0 + depth * math.sin(w * k)) for k, f in enumerate(freqs)]


def tekoteko():
    """Quick light footsteps, fading as the cats walk away."""
    n = samples(0.74)
    out = zeros(n)
    step = samples(0.085)
    for i in range(8):
        m = samples(0.07)
        pitch = hz('F4') if i % 2 == 0 else hz('A4')
        tap = times(osc(pitch, m, TRIANGLE), perc(m, 0.001, 0.012, 0.01))
        pat = times(lowpass1(noise(m, 30 + i), 2500.0), perc(m, 0.0005, 0.006, 0.008))
        mix_into(out, plus(tap, times(pat, 1.2)), i * step, 1.0 - 0.07 * i)
    return out


def star():
    """A sparkle: a fast bell arpeggio up the F chord with a shimmer on top."""
    n = samples(0.75)
    out = zeros(n)
    for i, name in enumerate(('C6', 'F6', 'A6', 'C7')):
        note = bell(hz(name), 0.5)
        mix_into(out, note[:n], samples(0.045 * i), 0.6 + 0.1 * i)
    shimmer = biquad(noise(n, 40), 'highpass', 7000.0, 0.7)
    trem = [0.5 + 0.5 * math.sin(2 * math.pi * 28 * k / 44100.0) for k in range(n)]
    mix_into(out, times(times(shimmer, trem), perc(n, 0.05, 0.15, 0.1)), 0, 0.25)
    return fade(out, 0.0, 0.2)


def ok1():
    """A cheer hit: a bright F-major stab with a tambourine-like shake and a rising whoop."""
    n = samples(0.8)
    out = zeros(n)
    for name in ('F4', 'A4', 'C5', 'F5'):
        mix_into(out, brass(hz(name), 0.32)[:n], 0, 0.3)
    whoop = times(osc(sweep(hz('C5'), hz('F6'), samples(0.25)), samples(0.25), ((1, 1.0), (2, 0.2))),
                  adsr(samples(0.25), 0.03, 0.05, 0.8, 0.08))
    mix_into(out, whoop, 0, 0.25)
    shake = biquad(noise(n, 51), 'highpass', 5000.0, 0.8)
    mix_into(out, times(shake, perc(n, 0.003, 0.16, 0.1)), 0, 0.35)
    for i, name in enumerate(('A6', 'C7')):
        mix_into(out, bell(hz(name), 0.4)[:n], samples(0.1 + 0.07 * i), 0.25)
    return fade(out, 0.0, 0.25)


def ok2():
    """The clear jingle (2.6 s): a climbing kalimba-and-bell phrase resolving on a held F chord."""
    bpm = 150.0
    beat = 60.0 / bpm
    n = samples(2.6)
    out = zeros(n)
    phrase = [('C5', 0.0), ('F5', 0.5), ('A5', 1.0), ('C6', 1.5), ('A5', 2.0), ('C6', 2.5), ('F6', 3.0)]
    for name, at in phrase:
        note = kalimba(hz(name), 0.6)
        mix_into(out, note[:max(0, n - samples(at * beat))], samples(at * beat), 0.5)
        if at >= 3.0:
            mix_into(out, bell(hz(name), 1.2)[:n - samples(at * beat)], samples(at * beat), 0.35)
    chord_at = samples(3.0 * beat)
    m = n - chord_at
    for name in ('F3', 'C4', 'F4', 'A4'):
        tone = times(osc(hz(name), m, TRIANGLE), adsr(m, 0.03, 0.4, 0.45, 0.5))
        mix_into(out, tone, chord_at, 0.18)
    bass = times(osc(hz('F2'), m, ((1, 1.0), (2, 0.3))), perc(m, 0.004, 0.6, 0.3))
    mix_into(out, bass, chord_at, 0.3)
    return fade(out, 0.0, 0.4)


def ng1():
    """A falling tone: a soft square sliding down from C5 to F4 with a slow, wide wobble."""
    n = samples(0.85)
    glide = contour([(0.0, hz('C5')), (0.15, hz('C5')), (0.75, hz('F4')), (0.85, hz('F4'))], n)
    wob = [f * (1.0 + 0.018 * math.sin(2 * math.pi * 6.0 * k / 44100.0)) for k, f in enumerate(glide)]
    tone = lowpass1(osc(wob, n, SOFT_SQUARE), 1600.0)
    return times(tone, adsr(n, 0.02, 0.2, 0.8, 0.2))


def ng2():
    """A sad chord: B-flat minor (the minor four of F) on soft, slightly detuned triangles."""
    n = samples(0.95)
    out = zeros(n)
    for i, name in enumerate(('Bb3', 'Db4', 'F4', 'Bb4')):
        for cents in (-5.0, 5.0):
            tone = osc(hz(name) * 2 ** (cents / 1200.0), n, TRIANGLE, phase=0.2 * i)
            mix_into(out, times(tone, adsr(n, 0.03 + 0.02 * i, 0.3, 0.6, 0.35)), 0, 0.12)
    bass = times(osc(hz('Bb2'), n, ((1, 1.0), (2, 0.25))), perc(n, 0.01, 0.5, 0.3))
    mix_into(out, bass, 0, 0.3)
    return out


def swoosh(f_start, f_end, thump):
    n = samples(0.36)
    centre = sweep(f_start, f_end, n)
    hiss = biquad(noise(n, 60 if thump else 61), 'bandpass', centre, 2.2)
    env = contour([(0.0, 0.0), (0.18, 1.0), (0.3, 0.35), (0.36, 0.0)], n)
    out = times(hiss, env)
    if thump:
        m = samples(0.12)
        body = times(osc(sweep(hz('F3'), hz('C3'), m), m, ((1, 1.0), (2, 0.3))), perc(m, 0.002, 0.035, 0.02))
        mix_into(out, body, samples(0.22), 0.5)
    return out


def close():
    """The clear panel sliding in: a falling swoosh that lands with a soft knock."""
    return swoosh(3200.0, 700.0, True)


def open_():
    """The clear panel sliding away: a rising swoosh."""
    return swoosh(700.0, 3400.0, False)


SOUNDS = [
    Effect('button1', button1),
    Effect('del', pop),
    Effect('eat', eat, peak_db=-6.0, loud_db=-18.0),
    Effect('drop', drop),
    Effect('move', move, loud_db=-16.0),
    Effect('nekoget', nekoget),
    Effect('tekoteko', tekoteko),
    Effect('star', star, reverb=['40', '50', '40']),
    Effect('ok1', ok1),
    Effect('ok2', ok2, reverb=['35', '50', '50']),
    Effect('ng1', ng1),
    Effect('ng2', ng2),
    Effect('close', close, loud_db=-16.0),
    Effect('open', open_, loud_db=-16.0),
]
