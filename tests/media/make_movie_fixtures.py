#!/usr/bin/python3
"""Makes the movie tests' files with tools this project did not write.
Usage: make_movie_fixtures.py OUTDIR
  msvideo1.avi, cinepak.avi  ffmpeg, 64 x 48, 3 frames at 10 per second (100 ms each): the top half
                             red, the bottom half blue, green 0, 120, 240 in frames 0, 1, 2
  frames.gif                 Pillow, 37 x 23 (no power of two), 3 frames of 100 ms, each a
                             different pattern, so every pixel of every frame can be checked"""
import os
import subprocess
import sys

from PIL import Image


def avi(out, codec, name):
    source = ("nullsrc=s=64x48:r=10:d=0.3,format=rgb24,"
              "geq=r='255*lt(Y,H/2)':g='120*N':b='255*gte(Y,H/2)'")
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source,
                    "-c:v", codec, os.path.join(out, name)], check=True)


def gif(out):
    frames = []
    for n in range(3):
        im = Image.new("RGB", (37, 23))
        im.putdata([((x * 7 + n * 80) % 256, (y * 11) % 256, 255 if (x + y + n) % 3 == 0 else 40)
                    for y in range(23) for x in range(37)])
        frames.append(im.quantize(64))
    frames[0].save(os.path.join(out, "frames.gif"), save_all=True, append_images=frames[1:],
                   duration=100, loop=0)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    avi(out, "msvideo1", "msvideo1.avi")
    avi(out, "cinepak", "cinepak.avi")
    gif(out)
    print("movie fixtures written to", out)


main()
