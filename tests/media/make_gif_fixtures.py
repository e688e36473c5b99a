#!/usr/bin/python3
"""Makes animated GIFs with encoders this project did not write (ImageMagick, Pillow, ffmpeg) and
Pillow's decoding of every frame, for the decoder's reference comparison.
Usage: make_gif_fixtures.py OUTDIR
Writes NAME.gif, NAME.rgba (every frame, top row first, 4 bytes R G B A per pixel) and NAME.txt
("width height frames"). Only files whose frames Pillow composites the way the GIF format settles
it are made: the first frame covers the canvas and frames are kept or drawn over (disposal 0/1)."""
import os
import subprocess
import sys

from PIL import Image, ImageDraw

CONVERT = "/usr/bin/convert"  # ImageMagick 6 as Debian installs it


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def imagemagick(out):
    # Plasma pictures: dithered, all 256 colours, so codes grow to 12 bits and the table fills.
    run(CONVERT, "-size", "97x61", "-seed", "7", "plasma:fractal", "-seed", "8", "plasma:fractal",
        "-seed", "9", "plasma:red-blue", "-delay", "10", "-loop", "0",
        os.path.join(out, "im_plasma.gif"))
    # Optimised layers: smaller frames at offsets, transparent pixels over earlier frames.
    frames = []
    for i in range(6):
        frames += ["(", "-size", "64x48", "xc:navy", "-fill", "yellow",
                   "-draw", "circle %d,24 %d,34" % (8 + 9 * i, 8 + 9 * i),
                   "-fill", "white", "-draw", "rectangle 0,0 %d,5" % (10 * i), ")"]
    run(CONVERT, "-delay", "7", *frames, "-layers", "Optimize", os.path.join(out, "im_layers.gif"))
    # Interlaced rows, 130 colours, one local colour table per frame.
    run(CONVERT, "-size", "50x37", "-seed", "3", "plasma:green-yellow", "-seed", "4",
        "plasma:blue-white", "-colors", "130", "-interlace", "GIF",
        os.path.join(out, "im_interlaced.gif"))


def pillow(out):
    # Few colours (small code sizes), a transparent index and frames of changing size.
    frames = []
    for i in range(5):
        im = Image.new("P", (33, 21), 0)
        im.putpalette([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255] + [0] * 753)
        draw = ImageDraw.Draw(im)
        draw.rectangle((i * 3, i, i * 3 + 12, i + 9), fill=1 + i % 3)
        draw.line((0, 20 - i, 32, i), fill=4)
        frames.append(im)
    frames[0].save(os.path.join(out, "pil_shapes.gif"), save_all=True,
                   append_images=frames[1:], duration=100, loop=0, disposal=1)


def ffmpeg(out):
    run("ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
        "testsrc=size=80x60:rate=10", "-frames:v", "6", os.path.join(out, "ff_testsrc.gif"))


def reference(out, name):
    im = Image.open(os.path.join(out, name + ".gif"))
    data = bytearray()
    count = 0
    while True:
        data += im.convert("RGBA").tobytes()
        count += 1
        try:
            im.seek(count)
        except EOFError:
            break
    with open(os.path.join(out, name + ".rgba"), "wb") as f:
        f.write(data)
    with open(os.path.join(out, name + ".txt"), "w") as f:
        f.write("%d %d %d\n" % (im.size[0], im.size[1], count))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    imagemagick(out)
    pillow(out)
    ffmpeg(out)
    for name in ("im_plasma", "im_layers", "im_interlaced", "pil_shapes", "ff_testsrc"):
        reference(out, name)
    print("GIF fixtures written to", out)


main()
