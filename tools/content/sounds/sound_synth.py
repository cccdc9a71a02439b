"""Building blocks of the project's sound generators: noise shaped in the frequency domain, envelopes and
reverberation, all periodic over the length of the sound, so that every sound loops without a seam."""
import wave

import numpy as np

RATE = 44100


def frequencies(n, rate=RATE):
    return np.fft.rfftfreq(n, 1.0 / rate)


def band(freqs, low=None, high=None, order=2):
    """A smooth band-pass magnitude (Butterworth-like) between `low` and `high` Hz."""
    gain = np.ones_like(freqs)
    safe = np.maximum(freqs, 1e-3)
    if low:
        gain *= 1.0 / np.sqrt(1.0 + (low / safe) ** (2 * order))
    if high:
        gain *= 1.0 / np.sqrt(1.0 + (safe / high) ** (2 * order))
    return gain


def shaped_noise(n, rng, shape, rate=RATE):
    """Noise of n samples, periodic over n, whose spectrum is `shape(freqs)` (unit RMS)."""
    freqs = frequencies(n, rate)
    spectrum = (rng.standard_normal(len(freqs)) + 1j * rng.standard_normal(len(freqs))) * shape(freqs)
    spectrum[0] = 0
    x = np.fft.irfft(spectrum, n)
    return x / (np.sqrt(np.mean(x * x)) + 1e-12)


def pink(freqs):
    return 1.0 / np.sqrt(np.maximum(freqs, 20.0))


def brown(freqs):
    return 1.0 / np.maximum(freqs, 20.0)


def filtered(x, shape, rate=RATE):
    """x filtered by the magnitude `shape(freqs)`, circularly (the sound stays periodic)."""
    spectrum = np.fft.rfft(x) * shape(frequencies(len(x), rate))
    return np.fft.irfft(spectrum, len(x))


def wrapped_time(n, start, rate=RATE):
    """Seconds since `start` for each sample of a loop of n samples, wrapping round the loop's end."""
    t = np.arange(n) / rate
    return np.mod(t - start, n / rate)


def swell(dt, attack, decay):
    """An envelope that rises over `attack` seconds (smoothly) and then decays with time constant `decay`."""
    rise = np.where(dt < attack, np.sin(0.5 * np.pi * np.clip(dt / attack, 0, 1)) ** 2, 1.0)
    fall = np.where(dt < attack, 1.0, np.exp(-(dt - attack) / decay))
    return rise * fall


def periodic_lfo(n, periods, rng, rate=RATE):
    """A slow modulation in [-1, 1]: sines whose periods divide the loop's length."""
    t = np.arange(n) / rate
    length = n / rate
    y = np.zeros(n)
    for divisor in periods:
        y += np.sin(2 * np.pi * divisor * t / length + rng.uniform(0, 2 * np.pi))
    return y / max(1, len(periods))


def add_wrapped(out, start_sample, signal):
    """Adds `signal` into the loop `out` from `start_sample` on, what runs past the end going to the start."""
    n = len(out)
    start = start_sample % n
    end = start + len(signal)
    if end <= n:
        out[start:end] += signal
    else:
        head = n - start
        out[start:] += signal[:head]
        rest = signal[head:]
        while len(rest):
            take = min(n, len(rest))
            out[:take] += rest[:take]
            rest = rest[take:]


def reverb(x, rng, seconds=1.4, damping=6000.0, predelay=0.02, rate=RATE):
    """A diffuse reverberation of x (circular convolution with decaying, darkening noise)."""
    n = len(x)
    m = int(seconds * rate)
    t = np.arange(m) / rate
    ir = rng.standard_normal(m) * np.exp(-t * 6.9 / seconds)
    ir = filtered(np.pad(ir, (0, max(0, n - m))), lambda f: band(f, 120.0, damping, 1))[:m]
    ir = np.concatenate([np.zeros(int(predelay * rate)), ir])
    ir /= np.sqrt(np.sum(ir * ir)) + 1e-12
    padded = np.zeros(n)
    add_wrapped(padded, 0, ir)
    return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(padded), n)


def normalise(channels, rms=None, peak=0.9):
    """Scales the channels together to the RMS asked for, never above `peak`."""
    stacked = np.stack(channels)
    if rms is not None:
        stacked = stacked * (rms / (np.sqrt(np.mean(stacked * stacked)) + 1e-12))
    top = np.max(np.abs(stacked))
    if top > peak:
        stacked = stacked * (peak / top)
    return stacked


def soft_limit(x, threshold=0.7):
    """Leaves quiet samples alone and bends loud ones smoothly under 1."""
    over = np.abs(x) > threshold
    y = x.copy()
    y[over] = np.sign(x[over]) * (threshold + (1 - threshold) * np.tanh((np.abs(x[over]) - threshold) / (1 - threshold)))
    return y


def write_wav(path, channels, rate=RATE):
    """Writes the channels (each a float array in [-1, 1]) as a 16-bit PCM WAV file."""
    data = np.clip(np.stack(channels), -1.0, 1.0)
    frames = (data.T * 32767.0).round().astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(data.shape[0])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames.tobytes())
