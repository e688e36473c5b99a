#!/usr/bin/python3
"""Writes the animated GIFs the GIF decoder benchmark decodes, with encoders this project did not
write: ffmpeg's test pattern and a noisy clip (320 x 240, 40 frames each), ImageMagick plasma
pictures (400 x 300, dithered to 256 colours, optimised layers) and an interlaced ImageMagick
animation. Usage: make_gif_bench_set.py OUTDIR"""
import os
import subprocess
import sys


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


out = sys.argv[1]
os.makedirs(out, exist_ok=True)
run("ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=10",
    "-frames:v", "40", os.path.join(out, "ff_testsrc.gif"))
run("ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
    "mandelbrot=size=320x240:rate=10", "-frames:v", "40", os.path.join(out, "ff_mandelbrot.gif"))
plasma = []
for seed in range(6):
    plasma += ["-seed", str(seed), "plasma:fractal"]
run("/usr/bin/convert", "-size", "400x300", *plasma, "-delay", "8", "-layers", "Optimize",
    os.path.join(out, "im_plasma.gif"))
run("/usr/bin/convert", "-size", "300x200", "-seed", "11", "plasma:", "-seed", "12",
    "plasma:", "-interlace", "GIF", os.path.join(out, "im_interlaced.gif"))
