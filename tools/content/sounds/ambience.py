"""The island's ambient loops: the surf on the reef with wind and the shore's birds, the sea heard from
below the surface, and a water bike's engine. Each is generated whole and loops without a seam."""
import numpy as np

import sound_synth as s

# The birds' level in the surf's mix, 1 as generated: a person picks their calls out of the wash (each
# stands some decibels over it in its own band), yet they stay behind the surf.
BIRD_LEVEL = 1.0
# The surf loop: long enough that its swells never repeat within half a minute, and as loud as the tune at
# the default volumes of both (the sounds' volume maps into a narrower range than the music's).
OCEAN_SECONDS = 36.0
OCEAN_RMS = 0.18


def _surf_events(length, rng):
    """(start second, strength) of the breaking waves in one loop: unevenly spaced swells of varying size,
    now and then a set of bigger ones."""
    events = []
    t = rng.uniform(0.2, 0.8)
    while t < length - 2.5:
        big = rng.uniform() < 0.3
        events.append((t, rng.uniform(0.85, 1.0) if big else rng.uniform(0.45, 0.8)))
        t += rng.uniform(3.0, 6.2)
    return events


def _bird_phrase(rng, rate=s.RATE):
    """A short phrase of two to five rising chirps."""
    count = rng.integers(2, 6)
    phrase = []
    gap = rng.uniform(0.08, 0.16)
    base = rng.uniform(2600, 3400)
    for i in range(count):
        length = rng.uniform(0.05, 0.1)
        t = np.arange(int(length * rate)) / rate
        f = base * (1 + 0.35 * t / length) * (1 + 0.03 * np.sin(2 * np.pi * 45 * t))
        phase = 2 * np.pi * np.cumsum(f) / rate
        env = np.sin(np.pi * t / length) ** 2
        chirp = env * (np.sin(phase) + 0.25 * np.sin(2 * phase))
        phrase.append((i * (length + gap), chirp))
    total = int((phrase[-1][0] + 0.2) * rate)
    out = np.zeros(total)
    for start, chirp in phrase:
        i = int(start * rate)
        out[i:i + len(chirp)] += chirp
    return out


# The birds' band and the length of one look at them (about one chirp).
BIRD_BAND = (2400.0, 4800.0)
BIRD_LOOK = int(0.05 * s.RATE)


def _band_power(x):
    """The power of x in the birds' band."""
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)))) ** 2
    freqs = np.fft.rfftfreq(len(x), 1.0 / s.RATE)
    return float(spectrum[(freqs >= BIRD_BAND[0]) & (freqs < BIRD_BAND[1])].sum()) + 1e-12


def _loudest_look(phrase):
    """Where the phrase's loudest look begins."""
    energy = np.convolve(phrase ** 2, np.ones(BIRD_LOOK), 'valid')
    return int(np.argmax(energy))


def ocean(length=OCEAN_SECONDS, seed=1):
    """Stereo surf: a steady low roar, waves that crash and wash back, wind, and birds along the beach."""
    rng = np.random.default_rng(seed)
    n = int(length * s.RATE)
    events = _surf_events(length, rng)
    crash_env = np.zeros(n)
    wash_env = np.zeros(n)
    for start, strength in events:
        dt = s.wrapped_time(n, start)
        crash_env += strength * s.swell(dt, 0.9, 1.1)
        wash_env += strength * s.swell(np.mod(dt - 0.6, length), 1.2, 2.2)
    channels = []
    shared_roar = s.shaped_noise(n, rng, lambda f: np.maximum(f, 20.0) ** -0.8 * s.band(f, 45, 700))
    shared_crash = s.shaped_noise(n, rng, lambda f: s.pink(f) * s.band(f, 150, 2500))
    wind_lfo = 0.5 + 0.5 * s.periodic_lfo(n, [1, 2, 3], rng)
    for side in range(2):
        roar = 0.7 * shared_roar + 0.3 * s.shaped_noise(n, rng, lambda f: np.maximum(f, 20.0) ** -0.8 * s.band(f, 45, 700))
        crash = 0.6 * shared_crash + 0.4 * s.shaped_noise(n, rng, lambda f: s.pink(f) * s.band(f, 150, 2500))
        hiss = s.shaped_noise(n, rng, lambda f: s.band(f, 1800, 9000))
        wind = s.shaped_noise(n, rng, lambda f: s.band(f, 350, 1400, 3))
        swell_level = 0.55 + 0.45 * np.clip(crash_env, 0, 1)
        mix = (0.55 * roar * swell_level + 0.5 * crash * crash_env + 0.12 * hiss * (0.6 + wash_env) +
               0.05 * wind * (0.3 + 0.7 * wind_lfo))
        channels.append(mix)
    # Birds off along the beach, left, right and in between, every few seconds: each is mixed to stand a
    # few decibels over the wash in its own band at its loudest, on its nearer side (BIRD_LEVEL 0: none).
    t = rng.uniform(1.0, 2.0)
    while t < length - 1.0:
        phrase = _bird_phrase(rng)
        pan = rng.uniform(0.15, 0.85)
        near = 1 if pan > 0.5 else 0
        start = int(t * s.RATE)
        look = _loudest_look(phrase)
        wash = _band_power(channels[near][(start + look) % n:][:BIRD_LOOK])
        song = _band_power(phrase[look:look + BIRD_LOOK] * max(pan, 1 - pan))
        gain = BIRD_LEVEL * np.sqrt(wash / song) * 10 ** (rng.uniform(1.5, 4.5) / 20)
        for side, share in enumerate((1 - pan, pan)):
            s.add_wrapped(channels[side], start, phrase * share * gain)
        t += rng.uniform(2.5, 5.5)
    wet = [0.85 * c + 0.15 * s.reverb(c, np.random.default_rng(seed + 10 + i)) for i, c in enumerate(channels)]
    # The crashes' peaks are bent under full scale, so that the loop is as loud as asked.
    wet = s.normalise(wet, rms=OCEAN_RMS * 1.05, peak=10.0)
    return s.normalise([s.soft_limit(c, 0.6) for c in wet], rms=OCEAN_RMS, peak=0.95)


# The reef's crackle under water, against the roar's 0.8.
CRACKLE = 0.015


def under_water(length=10.0, seed=2):
    """Stereo sea heard from below: a dark, muffled roar that swells with the waves, bubbles, and the reef's
    faint crackle (its snapping shrimp), which also hides the encoder's small step where the loop joins."""
    rng = np.random.default_rng(seed)
    n = int(length * s.RATE)
    env = np.zeros(n)
    for start in (1.0, 6.0):
        env += s.swell(s.wrapped_time(n, start + rng.uniform(-0.2, 0.2)), 1.5, 2.5)
    channels = []
    for side in range(2):
        rumble = s.shaped_noise(n, rng, lambda f: s.brown(f) * s.band(f, 25, 420, 3))
        murmur = s.shaped_noise(n, rng, lambda f: s.pink(f) * s.band(f, 200, 900, 2))
        crackle = s.shaped_noise(n, rng, lambda f: s.band(f, 2500, 11000, 2))
        channels.append(0.8 * rumble * (0.6 + 0.4 * np.clip(env, 0, 1)) + 0.15 * murmur * env + CRACKLE * crackle)
    for _ in range(14):
        at = rng.uniform(0, length)
        size = rng.uniform(0.015, 0.04)
        t = np.arange(int(size * 3 * s.RATE)) / s.RATE
        f = rng.uniform(350, 800) * (1 + 1.5 * t / (size * 3))
        blip = np.sin(2 * np.pi * np.cumsum(f) / s.RATE) * np.exp(-t / size) * (1 - np.exp(-t / 0.002))
        pan = rng.uniform(0.2, 0.8)
        for side, gain in enumerate((1 - pan, pan)):
            s.add_wrapped(channels[side], int(at * s.RATE), 0.06 * gain * blip)
    wet = [0.8 * c + 0.2 * s.reverb(c, np.random.default_rng(seed + 20 + i), seconds=1.8, damping=1500)
           for i, c in enumerate(channels)]
    return s.normalise(wet, rms=0.12, peak=0.85)


def water_bike(length=4.0, seed=3):
    """Mono engine of a water bike at a steady throttle, with its spray."""
    rng = np.random.default_rng(seed)
    n = int(length * s.RATE)
    t = np.arange(n) / s.RATE
    # Whole cycles over the loop: the firing rate wobbles with a period that divides the loop.
    f0 = round(46.0 * length) / length
    f = f0 * (1 + 0.035 * np.sin(2 * np.pi * t / length) + 0.01 * np.sin(2 * np.pi * 3 * t / length))
    phase = 2 * np.pi * np.cumsum(f) / s.RATE
    engine = sum(np.sin(k * phase) / k ** 0.9 for k in range(1, 40))
    engine = s.filtered(engine, lambda fr: s.band(fr, 35, 900, 2) * (1 + 1.5 * np.exp(-((fr - 320) / 90) ** 2)))
    firing = 0.5 + 0.5 * np.sin(phase)
    spray = s.shaped_noise(n, rng, lambda fr: s.band(fr, 900, 7000)) * (0.6 + 0.4 * firing)
    slap = s.shaped_noise(n, rng, lambda fr: s.band(fr, 80, 600)) * (0.5 + 0.5 * s.periodic_lfo(n, [2, 5], rng))
    mix = 0.6 * engine / (np.sqrt(np.mean(engine ** 2)) + 1e-9) + 0.25 * spray + 0.25 * slap
    return s.normalise([mix], rms=0.15, peak=0.85)
