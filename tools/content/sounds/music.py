"""The show's built-in music: a short, unhurried island tune in D major that loops seamlessly. A soft pad
holds the chords, a marimba arpeggiates them, a steel pan sings the melody over a round bass, a shaker and
a soft kick keep the time; a little room reverberation ties it together."""
import numpy as np

import sound_synth as s

TEMPO = 100.0                   # beats a minute
BEAT = 60.0 / TEMPO
BAR = 4 * BEAT
EIGHTH = BEAT / 2

# (bass root, pad voicing) per bar, MIDI note numbers.
CHORDS = {
    'Dmaj7': (50, [62, 66, 69, 73]),
    'Bm7': (47, [62, 66, 69, 71]),
    'Gmaj7': (43, [62, 66, 67, 71]),
    'A7': (45, [61, 64, 67, 69]),
    'Em7': (40, [62, 64, 67, 71]),
    'F#m7': (42, [61, 64, 66, 69]),
}
PROGRESSION = ['Dmaj7', 'Bm7', 'Gmaj7', 'A7', 'Dmaj7', 'Bm7', 'Em7', 'A7',
               'Gmaj7', 'F#m7', 'Em7', 'A7', 'Bm7', 'Gmaj7', 'Em7', 'A7']

# The melody per bar: (eighth within the bar, MIDI note, length in eighths).
A4, B4, Cs5, D5, E5, Fs5, G5, A5, B5, D6 = 69, 71, 73, 74, 76, 78, 79, 81, 83, 86
MELODY = [
    [(0, A5, 2), (2, Fs5, 1), (3, E5, 1), (4, D5, 3)],
    [(2, Fs5, 1), (3, A5, 1), (4, B5, 2), (6, A5, 2)],
    [(0, B5, 3), (3, A5, 1), (4, Fs5, 2), (6, E5, 2)],
    [(0, E5, 4), (6, A4, 1), (7, B4, 1)],
    [(0, D5, 2), (2, Fs5, 1), (3, A5, 1), (4, D6, 3), (7, B5, 1)],
    [(0, A5, 2), (2, Fs5, 2), (4, B5, 2), (6, A5, 1), (7, Fs5, 1)],
    [(0, E5, 2), (2, G5, 1), (3, Fs5, 1), (4, E5, 2), (6, D5, 2)],
    [(0, E5, 6)],
    [(0, B5, 2), (2, D6, 2), (4, B5, 1), (5, A5, 1), (6, Fs5, 2)],
    [(0, A5, 3), (3, Fs5, 1), (4, E5, 2), (6, Cs5, 2)],
    [(0, E5, 2), (2, G5, 2), (4, B5, 3), (7, A5, 1)],
    [(0, A5, 4), (4, E5, 2), (6, Fs5, 1), (7, G5, 1)],
    [(0, Fs5, 2), (2, D5, 1), (3, Fs5, 1), (4, B5, 3), (7, A5, 1)],
    [(0, B5, 2), (2, A5, 1), (3, Fs5, 1), (4, D5, 2), (6, E5, 2)],
    [(0, G5, 2), (2, Fs5, 2), (4, E5, 2), (6, B4, 2)],
    [(0, Cs5, 2), (2, E5, 2), (4, A4, 4)],
]
# The marimba's eighths: which chord tone (index into the voicing, an octave up) sounds where.
ARPEGGIO = [(0, 0), (2, 2), (3, 1), (5, 3), (6, 2)]


def hz(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


def _time(seconds):
    return np.arange(int(seconds * s.RATE)) / s.RATE


def steel_pan(note, length):
    """A steel pan's note: a strong fundamental, its octave and twelfth, each fading at its own pace."""
    t = _time(length + 1.2)
    f = hz(note)
    partials = [(1.0, 1.0, 1.1), (2.0, 0.55, 0.55), (3.0, 0.22, 0.3), (4.01, 0.08, 0.18)]
    y = sum(a * np.sin(2 * np.pi * f * k * t) * np.exp(-t / tau) for k, a, tau in partials)
    y *= 1 - np.exp(-t / 0.004)
    # The note is damped softly after its length.
    y *= np.where(t < length, 1.0, np.exp(-(t - length) / 0.25))
    return y


def marimba(note):
    t = _time(1.2)
    f = hz(note)
    y = np.sin(2 * np.pi * f * t) * np.exp(-t / 0.32) + 0.22 * np.sin(2 * np.pi * f * 3.93 * t) * np.exp(-t / 0.05)
    return y * (1 - np.exp(-t / 0.002))


def bass(note, length):
    t = _time(length + 0.3)
    f = hz(note)
    y = np.sin(2 * np.pi * f * t) + 0.3 * np.sin(4 * np.pi * f * t) + 0.08 * np.sin(6 * np.pi * f * t)
    env = (1 - np.exp(-t / 0.008)) * np.exp(-t / 0.7) * np.where(t < length, 1.0, np.exp(-(t - length) / 0.06))
    return y * env


def pad_note(note, length, detune_cents):
    """A warm, slowly breathing pad voice: a few soft harmonics, slightly detuned."""
    t = _time(length + 0.8)
    f = hz(note) * 2 ** (detune_cents / 1200.0)
    y = sum(np.sin(2 * np.pi * f * k * t + k) / k ** 1.6 for k in range(1, 6))
    attack = np.sin(0.5 * np.pi * np.clip(t / 0.45, 0, 1)) ** 2
    release = np.where(t < length, 1.0, np.exp(-(t - length) / 0.3))
    return y * attack * release * (1 + 0.08 * np.sin(2 * np.pi * 0.4 * t))


def kick():
    t = _time(0.35)
    f = 48 + 45 * np.exp(-t / 0.04)
    return np.sin(2 * np.pi * np.cumsum(f) / s.RATE) * np.exp(-t / 0.12)


def shaker(rng):
    t = _time(0.08)
    noise = s.filtered(rng.standard_normal(len(t)), lambda fr: s.band(fr, 5000, 11000))
    return noise * np.exp(-t / 0.018) * (1 - np.exp(-t / 0.003))


def island_tune(seed=4):
    rng = np.random.default_rng(seed)
    bars = len(PROGRESSION)
    n = int(round(bars * BAR * s.RATE))
    left, right = np.zeros(n), np.zeros(n)

    def place(signal, seconds, gain, pan):
        at = int(round(seconds * s.RATE))
        s.add_wrapped(left, at, signal * gain * np.cos(pan * np.pi / 2))
        s.add_wrapped(right, at, signal * gain * np.sin(pan * np.pi / 2))

    for bar, name in enumerate(PROGRESSION):
        start = bar * BAR
        root, voicing = CHORDS[name]
        for i, note in enumerate(voicing):
            place(pad_note(note, BAR, -5 + 3 * i), start, 0.03, 0.15)
            place(pad_note(note, BAR, 5 - 3 * i), start, 0.03, 0.85)
        for eighth, index in ARPEGGIO:
            velocity = 0.9 if eighth == 0 else 0.6 + 0.15 * rng.random()
            place(marimba(voicing[index] + 12), start + eighth * EIGHTH, 0.17 * velocity, 0.35)
        for eighth, interval, eighths in ((0, 0, 3), (3, 7, 1), (4, 12, 2), (7, 7, 1)):
            place(bass(root + interval, eighths * EIGHTH), start + eighth * EIGHTH, 0.15, 0.5)
        for eighth, note, eighths in MELODY[bar]:
            place(steel_pan(note, eighths * EIGHTH), start + eighth * EIGHTH, 0.18, 0.62)
        for beat in (0, 2):
            place(kick(), start + beat * BEAT, 0.2, 0.5)
        for eighth in range(8):
            accent = 1.0 if eighth % 2 else 0.45
            place(shaker(rng), start + eighth * EIGHTH + rng.uniform(0, 0.006), 0.3 * accent, 0.72)

    wet_left = s.reverb(left, np.random.default_rng(seed + 1), seconds=1.6, damping=5000)
    wet_right = s.reverb(right, np.random.default_rng(seed + 2), seconds=1.6, damping=5000)
    mix = [left + 0.22 * wet_left, right + 0.22 * wet_right]
    mix = s.normalise(mix, rms=0.14, peak=1.0)
    return np.stack([s.soft_limit(c, 0.75) for c in mix]) * 0.95
