"""A small synthesizer in plain Python for our effects and music: oscillators, envelopes, filters, mixing, notes."""
import math
import random
import warnings
from array import array
from itertools import accumulate, repeat
from operator import add, mul

try:  # sums in C where Python still ships it (it is gone from 3.13 on; the pure-Python path is the fallback)
    with warnings.catch_warnings():
        warnings.simplefilter('ignore', DeprecationWarning)
        import audioop
except ImportError:
    audioop = None

RATE = 44100
TABLE_BITS = 12
TABLE_SIZE = 1 << TABLE_BITS
TABLE_MASK = TABLE_SIZE - 1
TWO_PI = 2.0 * math.pi

# Key of every tonal sound: F major. Pitches are MIDI numbers; A4 = 69.
NOTE_NAMES = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def samples(seconds):
    return max(0, int(round(seconds * RATE)))


def zeros(n):
    return array('f', bytes(4 * n))


def midi(name):
    """'F4', 'Bb3', 'C#5' -> MIDI number."""
    letter, rest = name[0].upper(), name[1:]
    shift = 0
    while rest and rest[0] in 'b#':
        shift += -1 if rest[0] == 'b' else 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + NOTE_NAMES[letter] + shift


def hz(note):
    """A MIDI number or a note name -> frequency in Hz."""
    if isinstance(note, str):
        note = midi(note)
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


# --- wave tables: one cycle each, looked up by phase (in table steps) -------------------------

_tables = {}


def table(harmonics):
    """One cycle of a sum of sine harmonics [(number, amplitude), ...], peak-normalised."""
    key = tuple(harmonics)
    t = _tables.get(key)
    if t is None:
        w = TWO_PI / TABLE_SIZE
        vals = [sum(a * math.sin(h * w * i) for h, a in harmonics) for i in range(TABLE_SIZE)]
        peak = max(abs(v) for v in vals) or 1.0
        t = array('f', (v / peak for v in vals))
        _tables[key] = t
    return t


SINE = ((1, 1.0),)
TRIANGLE = ((1, 1.0), (3, -1 / 9), (5, 1 / 25), (7, -1 / 49))
SOFT_SQUARE = ((1, 1.0), (3, 1 / 3), (5, 1 / 5), (7, 1 / 7 * 0.6), (9, 1 / 9 * 0.3))
SOFT_SAW = ((1, 1.0), (2, 1 / 2), (3, 1 / 3), (4, 1 / 4), (5, 1 / 5 * 0.7), (6, 1 / 6 * 0.5), (7, 1 / 7 * 0.3))


def osc(freq, n, harmonics=SINE, phase=0.0):
    """n samples of a wave-table oscillator. freq is a number or a sequence of n frequencies (a glide)."""
    t = table(harmonics)
    step = TABLE_SIZE / RATE
    p0 = phase * TABLE_SIZE
    if isinstance(freq, (int, float)):
        if n <= 0 or freq <= 0:
            return zeros(max(0, n))
        # A steady tone repeats: find a few periods that fill a whole number of samples (to 1/50 of a
        # sample, a pitch error far below a cent), render them once and repeat the block in C.
        period = RATE / freq
        best, best_err = 1, 1.0
        for m in range(1, 200):
            err = abs(m * period - round(m * period))
            if err < best_err and round(m * period) >= 1:
                best, best_err = m, err
                if err < 0.02:
                    break
        block_len = int(round(best * period))
        inc = best * TABLE_SIZE / block_len
        block = array('f', [t[int(p0 + k * inc) & TABLE_MASK] for k in range(min(block_len, n))])
        reps = n // len(block) + 1
        return (block * reps)[:n]
    phases = accumulate((f * step for f in freq), initial=p0)
    return array('f', [t[int(p) & TABLE_MASK] for p, _ in zip(phases, range(n))])


def sweep(f0, f1, n, curve='exp'):
    """n frequencies from f0 to f1, exponential (musical) or linear."""
    if n <= 1:
        return [f0] * n
    if curve == 'exp':
        r = (f1 / f0) ** (1.0 / (n - 1))
        return [f0 * r ** k for k in range(n)]
    d = (f1 - f0) / (n - 1)
    return [f0 + d * k for k in range(n)]


def contour(points, n):
    """Piecewise-linear curve through (time s, value) points, n samples long."""
    out = []
    for (t0, v0), (t1, v1) in zip(points, points[1:]):
        a, b = samples(t0), min(samples(t1), n)
        if b <= a:
            continue
        d = (v1 - v0) / (b - a)
        out.extend(v0 + d * k for k in range(b - a))
    last = points[-1][1]
    out.extend([last] * (n - len(out)))
    return out[:n]


def vibrato(freq, n, rate=5.0, depth=0.005, delay=0.1):
    """Frequencies with a sine vibrato that fades in over 0.15 s after a delay."""
    d0, ramp = min(n, samples(delay)), max(1, samples(0.15))
    depth_env = [0.0] * d0 + [min(1.0, k / ramp) for k in range(min(ramp, n - d0))]
    depth_env += [1.0] * (n - len(depth_env))
    lfo = osc(rate, n)
    fd = freq * depth
    return list(map(add, repeat(freq, n), map(mul, map(mul, depth_env, lfo), repeat(fd, n))))


def noise(n, seed=1):
    rnd = random.Random(seed)
    u = rnd.uniform
    return array('f', [u(-1.0, 1.0) for _ in range(n)])


def fm(carrier, ratio, index, n, index_decay=0.0):
    """Two-operator FM: a sine carrier phase-modulated by a sine at carrier × ratio; the index may decay (1/s)."""
    wc = TWO_PI * carrier / RATE
    wm = wc * ratio
    sin = math.sin
    if index_decay:
        k_decay = math.exp(-index_decay / RATE)
        return array('f', [sin(wc * k + index * k_decay ** k * sin(wm * k)) for k in range(n)])
    return array('f', [sin(wc * k + index * sin(wm * k)) for k in range(n)])


# --- envelopes ----------------------------------------------------------------------------------

def adsr(n, attack=0.005, decay=0.1, sustain=0.7, release=0.05):
    """Linear attack, exponential-ish decay to the sustain level, linear release at the end of n samples."""
    a, r = samples(attack), samples(release)
    d = samples(decay)
    env = []
    if a:
        env.extend(k / a for k in range(a))
    if d:
        env.extend(sustain + (1.0 - sustain) * math.exp(-4.0 * k / d) for k in range(d))
    body = n - len(env) - r
    if body > 0:
        env.extend([sustain] * body)
    env = env[:max(0, n - r)]
    level = env[-1] if env else 1.0
    env.extend(level * (1.0 - k / r) for k in range(r)) if r else None
    env.extend([0.0] * (n - len(env)))
    return array('f', env[:n])


def perc(n, attack=0.002, tau=0.1, release=0.01):
    """Percussive envelope: quick attack, exponential decay (time constant tau s), short fade at the end."""
    a, r = samples(attack), samples(release)
    ratio = math.exp(-1.0 / max(1.0, tau * RATE))
    env = [k / a for k in range(a)] if a else []
    env.extend(accumulate(repeat(ratio, max(0, n - a - 1)), mul, initial=1.0))
    for k in range(min(r, n)):
        env[n - 1 - k] *= k / r
    return array('f', env[:n])


def partial(freq, n, tau, attack=0.002, gain=1.0, harmonics=SINE):
    """A decaying tone, rendered only while it is audible (seven time constants, about -60 dB), at most n long."""
    m = min(n, samples(7.0 * tau) + samples(attack))
    return times(osc(freq, m, harmonics), times(perc(m, attack, tau, min(0.01, tau)), gain))


def fade(sig, fade_in=0.0, fade_out=0.0):
    """Linear fades at both ends, in place; returns sig."""
    a, b = min(samples(fade_in), len(sig)), min(samples(fade_out), len(sig))
    for k in range(a):
        sig[k] *= k / a
    n = len(sig)
    for k in range(b):
        sig[n - 1 - k] *= k / b
    return sig


# --- arithmetic on signals -----------------------------------------------------------------------

def times(sig, other):
    """sig × other sample by sample (other: signal or number)."""
    if isinstance(other, (int, float)):
        return array('f', map(mul, sig, repeat(other, len(sig))))
    return array('f', map(mul, sig, other))


def plus(*sigs):
    n = max(len(s) for s in sigs)
    out = zeros(n)
    for s in sigs:
        mix_into(out, s, 0)
    return out


def mix_into(buf, sig, offset, gain=1.0, wrap=False):
    """Adds sig × gain into buf starting at offset; with wrap, what runs past the end continues at the start."""
    n = len(buf)
    if gain != 1.0:
        sig = times(sig, gain)
    pos, src = offset, 0
    while src < len(sig):
        if pos >= n:
            if not wrap:
                return
            pos -= n
        take = min(len(sig) - src, n - pos)
        buf[pos:pos + take] = array('f', map(add, buf[pos:pos + take], sig[src:src + take]))
        src += take
        pos += take


def concat(*sigs):
    out = array('f')
    for s in sigs:
        out.extend(s)
    return out


def pad(sig, seconds):
    out = array('f', sig)
    out.extend(zeros(samples(seconds)))
    return out


# --- filters -------------------------------------------------------------------------------------

def lowpass1(sig, cutoff):
    """One-pole low-pass; cutoff is a number or a per-sample sequence."""
    out = array('f', bytes(4 * len(sig)))
    y = 0.0
    if isinstance(cutoff, (int, float)):
        a = 1.0 - math.exp(-TWO_PI * cutoff / RATE)
        for k, x in enumerate(sig):
            y += a * (x - y)
            out[k] = y
        return out
    exp = math.exp
    c = -TWO_PI / RATE
    for k, (x, f) in enumerate(zip(sig, cutoff)):
        y += (1.0 - exp(c * f)) * (x - y)
        out[k] = y
    return out


def highpass1(sig, cutoff):
    low = lowpass1(sig, cutoff)
    return array('f', [x - l for x, l in zip(sig, low)])


def _biquad_coeffs(kind, f, q):
    w = TWO_PI * min(f, RATE * 0.45) / RATE
    cw, sw = math.cos(w), math.sin(w)
    alpha = sw / (2.0 * q)
    if kind == 'bandpass':  # constant 0 dB peak gain
        b0, b1, b2 = alpha, 0.0, -alpha
    elif kind == 'lowpass':
        b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
    else:  # highpass
        b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
    a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    return b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0


def biquad(sig, kind, freq, q=0.707, block=32):
    """RBJ biquad (lowpass, highpass, bandpass); freq is a number or a per-sample sequence (re-tuned every block)."""
    out = array('f', bytes(4 * len(sig)))
    x1 = x2 = y1 = y2 = 0.0
    fixed = isinstance(freq, (int, float))
    b0, b1, b2, a1, a2 = _biquad_coeffs(kind, freq if fixed else freq[0], q)
    for k, x in enumerate(sig):
        if not fixed and k % block == 0:
            b0, b1, b2, a1, a2 = _biquad_coeffs(kind, freq[k], q)
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out[k] = y
    return out


def formants(source, shapes, n, q=8.0):
    """A voice: source through three band-pass resonators whose centres follow per-sample curves."""
    out = zeros(n)
    for freqs, gain in shapes:
        mix_into(out, biquad(source, 'bandpass', freqs, q), 0, gain)
    return out


def karplus(freq, n, damping=0.996, brightness=0.5, seed=3):
    """Plucked string (Karplus-Strong)."""
    period = max(2, int(round(RATE / freq)))
    rnd = random.Random(seed)
    buf = [rnd.uniform(-1, 1) for _ in range(period)]
    # soften the excitation so the pluck is mellow
    for _ in range(2):
        buf = [(buf[i] + buf[i - 1]) * 0.5 for i in range(period)]
    out = array('f', bytes(4 * n))
    b, d = brightness, damping
    prev = 0.0
    for k in range(n):
        i = k % period
        v = buf[i]
        out[k] = v
        buf[i] = d * (b * v + (1 - b) * prev)
        prev = v
    return out


def peak(sig):
    return max(max(sig), -min(sig)) if len(sig) else 0.0


def normalise(sig, level=1.0):
    p = peak(sig)
    return times(sig, level / p) if p else sig


# --- stereo and a little music sequencer --------------------------------------------------------

class Stereo:
    """A pair of equal-length buffers; voices are panned with equal power (pan −1 left … +1 right)."""

    def __init__(self, seconds=None, n=None):
        n = samples(seconds) if n is None else n
        self.left, self.right = zeros(n), zeros(n)

    def __len__(self):
        return len(self.left)

    def add(self, sig, offset, gain=1.0, pan=0.0, wrap=True):
        angle = (pan + 1.0) * math.pi / 4.0
        mix_into(self.left, sig, offset, gain * math.cos(angle) * math.sqrt(2.0), wrap)
        mix_into(self.right, sig, offset, gain * math.sin(angle) * math.sqrt(2.0), wrap)


def parse_line(text):
    """'F4:1 A4:0.5 r:0.5 [F4,A4,C5]:2' -> [(start beat, [midi...], beats)], rests skipped."""
    out, beat = [], 0.0
    for token in text.split():
        name, _, length = token.partition(':')
        beats = float(length) if length else 1.0
        if name != 'r':
            names = name.strip('[]').split(',')
            out.append((beat, [midi(x) for x in names], beats))
        beat += beats
    return out


class Bus:
    """A mono mixing buffer that wraps round at its end. With audioop it holds 32-bit fixed point (1.0 = 2^20,
    so thousands of notes can pile up without clipping) and sums in C; otherwise a list of floats."""
    FIXED = float(1 << 20)

    def __init__(self, n):
        self.n = n
        self.data = bytearray(4 * n) if audioop else [0.0] * n

    @classmethod
    def prepare(cls, sig, gain=1.0):
        """A signal in the form add() takes, scaled by gain."""
        if audioop:
            g = gain * cls.FIXED
            return array('i', map(int, map(mul, sig, repeat(g, len(sig))))).tobytes()
        return [v * gain for v in sig]

    def add(self, prepared, offset):
        width = 4 if audioop else 1
        length = len(prepared) // width
        pos, src = offset % self.n, 0
        while src < length:
            take = min(length - src, self.n - pos)
            if audioop:
                a, b = 4 * pos, 4 * (pos + take)
                self.data[a:b] = audioop.add(self.data[a:b], prepared[4 * src:4 * (src + take)], 4)
            else:
                self.data[pos:pos + take] = map(add, self.data[pos:pos + take], prepared[src:src + take])
            src += take
            pos = (pos + take) % self.n

    def add_bus(self, other, gain):
        if audioop:
            self.add(audioop.mul(other.data, 4, gain), 0)
        else:
            self.add([v * gain for v in other.data], 0)

    def to_signal(self):
        if audioop:
            ints = array('i')
            ints.frombytes(self.data)
            return array('f', map(mul, ints, repeat(1.0 / self.FIXED, len(ints))))
        return array('f', self.data)


class Song:
    """Notes placed on a beat grid of a loop; renders to a Stereo buffer, tails wrapping round the loop point.
    Notes are summed on one mono bus per pan position and panned once at the end, and a rendered note is
    reused for every repeat of the same (instrument, pitch, length, gain): that keeps a loop quick to bake."""

    def __init__(self, bpm, beats):
        self.bpm, self.beats = bpm, beats
        self.seconds = beats * 60.0 / bpm
        self.length = samples(self.seconds)
        self._buses = {}
        self._cache = {}

    def beat_samples(self, beat):
        return samples(beat * 60.0 / self.bpm)

    def _bus(self, pan):
        bus = self._buses.get(pan)
        if bus is None:
            bus = self._buses[pan] = Bus(self.length)
        return bus

    def note(self, instrument, beat, pitch, beats, gain=1.0, pan=0.0):
        key = (instrument, pitch, round(beats, 3), gain)
        sig = self._cache.get(key)
        if sig is None:
            sig = Bus.prepare(instrument(hz(pitch), beats * 60.0 / self.bpm), gain)
            self._cache[key] = sig
        self._bus(pan).add(sig, self.beat_samples(beat))

    def line(self, instrument, text, start=0.0, gain=1.0, pan=0.0, transpose=0):
        for beat, pitches, beats in parse_line(text):
            for p in pitches:
                self.note(instrument, start + beat, p + transpose, beats, gain, pan)

    def hit(self, sound, beat, gain=1.0, pan=0.0):
        """A pre-rendered sample (drum) at a beat."""
        key = (id(sound), gain)
        sig = self._cache.get(key)
        if sig is None:
            sig = self._cache[key] = Bus.prepare(sound, gain)
            self._cache[('keep', id(sound))] = sound  # keeps id() unique while the song lives
        self._bus(pan).add(sig, self.beat_samples(beat))

    @property
    def buffer(self):
        left, right = Bus(self.length), Bus(self.length)
        for pan, bus in self._buses.items():
            angle = (pan + 1.0) * math.pi / 4.0
            left.add_bus(bus, math.cos(angle) * math.sqrt(2.0))
            right.add_bus(bus, math.sin(angle) * math.sqrt(2.0))
        out = Stereo(n=0)
        out.left, out.right = left.to_signal(), right.to_signal()
        return out
