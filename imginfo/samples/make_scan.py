#!/usr/bin/python3
"""Writes scan.tif, the bundled sample of `karvo image`: a monochrome A4 sheet
scanned at 400 dpi (2480 x 3508 pixels, CCITT group 4), drawn with PIL.

usage: make_scan.py OUT.tif
"""
import sys

from PIL import Image, ImageDraw

im = Image.new("1", (2480, 3508), 1)
d = ImageDraw.Draw(im)
d.rectangle([120, 120, 2360, 3388], outline=0, width=6)
for i in range(12):
    y = 400 + i * 240
    d.line([300, y, 2180, y + (i % 3) * 60], fill=0, width=3)
d.ellipse([900, 1500, 1580, 2180], outline=0, width=5)
im.save(sys.argv[1], compression="group4", dpi=(400, 400))
