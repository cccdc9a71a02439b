"""Writes one of the show's sounds as a 16-bit WAV file, generated from nothing but code:
    make_sounds.py ocean|under_water|water_bike|music OUT.wav"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ambience  # noqa: E402
import music  # noqa: E402
import sound_synth  # noqa: E402

SOUNDS = {
    'ocean': ambience.ocean,
    'under_water': ambience.under_water,
    'water_bike': ambience.water_bike,
    'music': music.island_tune,
}


def main(argv):
    if len(argv) != 3 or argv[1] not in SOUNDS:
        sys.stderr.write(__doc__)
        return 2
    channels = SOUNDS[argv[1]]()
    sound_synth.write_wav(argv[2], list(channels))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
