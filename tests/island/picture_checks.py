"""What the island's picture tests share: a picture drawn by the scene preview, and the mean colour of a
box of a picture."""
import os

import qvharness as h


def preview(name, args, timeout=180):
    """Runs the scene preview into <work>/<name>.png with the arguments; returns (RGB image, log text,
    printed report). A failed run fails the calling test's set-up."""
    work = h.fresh_workdir()
    picture = os.path.join(work, name + '.png')
    code, out = h.run(h.exe('scene_preview'), ['--out', h.windows_path(picture)] + list(args), cwd=work,
                      timeout=timeout)
    assert code == 0, 'exit code %s\n%s' % (code, out)
    with open(picture + '.log', encoding='latin-1') as f:
        log = f.read()
    return h.load_image(picture).convert('RGB'), log, out


def mean(image, box, step=1):
    """The mean (r, g, b) of the pixels in box (left, top, right, bottom), every `step`-th one."""
    pixels = [image.getpixel((x, y)) for x in range(box[0], box[2], step) for y in range(box[1], box[3], step)]
    return tuple(sum(p[c] for p in pixels) / len(pixels) for c in range(3))
