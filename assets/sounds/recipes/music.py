"""Recipes of the three music loops, all in F major: "title" bright, "game" calm and gentle, "end" festive.

Each loop is a whole number of bars whose last chord leads back to the first; notes that ring past the end
wrap round to the start, so the loop point is seamless."""
from instruments import (bass, bell, clap, flute, kalimba, koto, marimba, pad, shaker, soft_kalimba, soft_kick,
                         triangle_ting, wood_tick)
from recipe import Loop
from synth import Song, midi

CHORDS = {
    'F': ('F', 'A', 'C'), 'Fmaj7': ('F', 'A', 'C', 'E'), 'C': ('C', 'E', 'G'), 'Dm': ('D', 'F', 'A'),
    'Dm7': ('D', 'F', 'A', 'C'), 'Bb': ('Bb', 'D', 'F'), 'Bbmaj7': ('Bb', 'D', 'F', 'A'), 'Am': ('A', 'C', 'E'),
    'Am7': ('A', 'C', 'E', 'G'), 'Gm': ('G', 'Bb', 'D'), 'Gm7': ('G', 'Bb', 'D', 'F'), 'Csus': ('C', 'F', 'G'),
    'C7': ('C', 'E', 'G', 'Bb'),
}


def voicing(chord, low):
    """The chord's tones stacked upwards from the first one at or above the MIDI note low."""
    out = []
    for name in CHORDS[chord]:
        p = midi(name + '0')
        while p < low or (out and p <= out[-1]):
            p += 12
        out.append(p)
    return out


def root(chord, octave):
    return midi(CHORDS[chord][0] + str(octave))


def title():
    """Bright and bouncy at 116 bpm: kalimba tune, marimba arpeggios, round bass, light percussion."""
    prog = ['F', 'C', 'Dm', 'Bb', 'F', 'C', 'Bb', 'C', 'Bb', 'C', 'Am', 'Dm', 'Gm', 'C', 'F', 'C']
    song = Song(116, 4 * len(prog))
    tune = [
        'C5:0.5 F5:0.5 A5:1 G5:0.5 A5:0.5 C6:1', 'D6:1 C6:0.5 A5:0.5 G5:2',
        'A5:0.5 C6:0.5 D6:1 C6:0.5 A5:0.5 F5:1', 'G5:1 F5:0.5 D5:0.5 F5:2',
        'C5:0.5 F5:0.5 A5:1 G5:0.5 A5:0.5 C6:1', 'E6:1 D6:0.5 C6:0.5 G5:2',
        'F5:0.5 G5:0.5 A5:1 D6:1 C6:1', 'A5:0.5 G5:0.5 E5:1 G5:2',
        'D6:1.5 C6:0.5 Bb5:1 A5:1', 'G5:1.5 A5:0.5 C6:2',
        'C6:1 E6:1 D6:0.5 C6:0.5 A5:1', 'F5:1 A5:1 D6:2',
        'D6:1 Bb5:0.5 D6:0.5 G6:1 F6:1', 'E6:1 C6:0.5 E6:0.5 G6:2',
        'F6:1 C6:0.5 A5:0.5 F5:1 A5:1', 'G5:1 E5:0.5 G5:0.5 C6:1 r:1',
    ]
    for bar, (chord, line) in enumerate(zip(prog, tune)):
        at = 4.0 * bar
        song.line(kalimba, line, at, gain=0.55, pan=0.15)
        if bar % 4 == 3:  # a bell doubles the end of each phrase an octave up
            song.line(bell, line, at, gain=0.12, pan=0.3, transpose=12)
        tones = voicing(chord, midi('F4'))
        arp = [tones[0], tones[1], tones[2], tones[1]] * 2
        for i, p in enumerate(arp):
            song.note(marimba, at + 0.5 * i, p, 0.5, gain=0.2, pan=-0.35)
        r = root(chord, 2)
        for beat, p, length in ((0, r, 1.0), (1.5, r, 0.5), (2, r + 7, 1.0), (3, r + 12, 1.0)):
            song.note(bass, at + beat, p, length, gain=0.42)
        song.hit(soft_kick(), at, 0.5)
        song.hit(soft_kick(), at + 2, 0.4)
        song.hit(wood_tick(1500.0), at + 1, 0.22, pan=0.2)
        song.hit(wood_tick(1500.0), at + 3, 0.22, pan=0.2)
        for i in range(8):
            song.hit(shaker(5 + i), at + 0.5 * i, 0.16 if i % 2 else 0.09, pan=-0.2)
    return song


def game():
    """Calm for long play at 80 bpm: soft pad chords, a slow kalimba arpeggio, a sparse flute and a quiet bass.
    No drums, nothing sharp: it has to stay pleasant for minutes."""
    prog = ['Fmaj7', 'Am7', 'Bbmaj7', 'C', 'Fmaj7', 'Dm7', 'Gm7', 'Csus',
            'Bbmaj7', 'C', 'Am7', 'Dm7', 'Bbmaj7', 'Gm7', 'Csus', 'C']
    song = Song(80, 4 * len(prog))
    melody = {
        4: 'C6:1.5 A5:0.5 G5:1 F5:1', 5: 'A5:3 r:1', 6: 'Bb5:1.5 A5:0.5 G5:1 D5:1', 7: 'F5:2 G5:2',
        12: 'D6:1.5 C6:0.5 A5:1 F5:1', 13: 'G5:1.5 F5:0.5 D5:2', 14: 'F5:1 G5:1 A5:1 C6:1', 15: 'G5:4',
    }
    for bar, chord in enumerate(prog):
        at = 4.0 * bar
        for p in voicing(chord, midi('A3')):
            song.note(pad, at, p, 4.0, gain=0.16, pan=-0.1)
        tones = voicing(chord, midi('F4'))
        pattern = [tones[0], tones[2], tones[1], tones[-1]]
        for i, p in enumerate(pattern * 2):
            song.note(soft_kalimba, at + 0.5 * i, p + (12 if i == 3 else 0), 0.5,
                      gain=0.2 if i % 2 == 0 else 0.13, pan=0.3 if i % 2 else -0.25)
        song.note(bass, at, root(chord, 2), 2.0, gain=0.28)
        song.note(bass, at + 2.5, root(chord, 2) + 7, 1.5, gain=0.16)
        if bar in melody:
            song.line(flute, melody[bar], at, gain=0.24, pan=0.05)
    return song


def end():
    """Festive at 132 bpm: koto and bell tune, bouncy octave bass, claps, shaker and a triangle."""
    prog = ['F', 'Bb', 'C', 'F', 'Dm', 'Bb', 'Gm', 'C', 'F', 'Bb', 'C', 'Am', 'Dm', 'Bb', 'C', 'C7']
    song = Song(132, 4 * len(prog))
    tune = [
        'F5:0.5 A5:0.5 C6:0.5 A5:0.5 F6:1 C6:1', 'D6:0.5 C6:0.5 Bb5:0.5 D6:0.5 F6:2',
        'E6:0.5 D6:0.5 C6:0.5 E6:0.5 G6:1 E6:1', 'F6:1 C6:0.5 A5:0.5 F5:2',
        'D6:0.5 F6:0.5 A6:0.5 F6:0.5 D6:1 A5:1', 'Bb5:0.5 D6:0.5 F6:0.5 D6:0.5 Bb5:2',
        'G5:0.5 Bb5:0.5 D6:0.5 Bb5:0.5 C6:0.5 E6:0.5 G6:1', 'E6:1 D6:0.5 E6:0.5 C6:2',
        'A5:0.5 C6:0.5 F6:0.5 C6:0.5 A6:1 F6:1', 'F6:0.5 D6:0.5 Bb5:0.5 D6:0.5 F6:1 D6:1',
        'G6:0.5 E6:0.5 C6:0.5 E6:0.5 G6:1 C7:1', 'A6:1 E6:0.5 C6:0.5 A5:2',
        'D6:0.5 E6:0.5 F6:0.5 A6:0.5 F6:1 D6:1', 'F6:1 D6:0.5 Bb5:0.5 F6:2',
        'E6:0.5 F6:0.5 G6:0.5 A6:0.5 G6:1 E6:1', 'C6:1 D6:0.5 E6:0.5 G6:1 r:1',
    ]
    for bar, (chord, line) in enumerate(zip(prog, tune)):
        at = 4.0 * bar
        song.line(koto, line, at, gain=0.42, pan=0.2, transpose=-12)
        song.line(bell, line, at, gain=0.13, pan=-0.2)
        for beat in (0.5, 1.5, 2.5, 3.5):  # off-beat chord stabs
            for p in voicing(chord, midi('C4')):
                song.note(marimba, at + beat, p, 0.5, gain=0.13, pan=-0.4)
        r = root(chord, 2)
        for i in range(8):
            song.note(bass, at + 0.5 * i, r + (12 if i % 2 else 0), 0.5, gain=0.36)
        for beat in range(4):
            song.hit(soft_kick(), at + beat, 0.42)
        song.hit(clap(9), at + 1, 0.3, pan=0.1)
        song.hit(clap(10), at + 3, 0.3, pan=-0.1)
        for i in range(16):
            song.hit(shaker(20 + i % 4, 0.04), at + 0.25 * i, 0.12 if i % 2 else 0.07, pan=0.3)
        if bar % 4 == 0:
            song.hit(triangle_ting(), at, 0.2, pan=0.4)
    return song


REVERB = ['45', '55', '70', '100', '8']

SOUNDS = [
    Loop('title', title, rms_db=-18.0, reverb=REVERB, quality=2.5),
    Loop('game', game, rms_db=-20.0, reverb=['60', '60', '85', '100', '10'], quality=2.5),
    Loop('end', end, rms_db=-17.0, reverb=REVERB, quality=2.5),
]
