#!/usr/bin/python3
"""Writes the image fixtures of the imaging-kit and image-information tests
into a folder with Debian's PIL, and a manifest of what PIL reads back from
each readable one: "name width height bits xdpi ydpi" (dpi rounded, 0 when PIL
reports none; PIL 9.4 reads no JFIF density in centimetres, so cm.jpg shows
0 there). Broken files (cut, text, empty) are written too, without a line.

usage: make_images.py FOLDER
"""
import io
import os
import struct
import sys
import warnings

from PIL import Image, ImageDraw

BITS = {"1": 1, "L": 8, "P": 8, "RGB": 24, "RGBA": 32, "CMYK": 32, "LA": 16}


def picture(mode, size):
    im = Image.new(mode, size, 1 if mode == "1" else "white" if mode != "P" else 0)
    d = ImageDraw.Draw(im)
    w, h = size
    d.rectangle([w // 10, h // 10, w - w // 10, h - h // 10], outline=0)
    d.line([0, 0, w - 1, h - 1], fill=0)
    return im


def main(folder):
    os.makedirs(folder, exist_ok=True)

    def path(name):
        return os.path.join(folder, name)

    # TIFF
    picture("1", (2480, 3508)).save(path("mono400.tif"), dpi=(400, 400))
    picture("1", (100, 200)).save(path("mono300x600.tif"), dpi=(300, 600))
    picture("1", (64, 48)).save(path("nores.tif"))
    picture("RGB", (30, 20)).save(path("rgb.tif"), dpi=(72, 72))
    picture("L", (40, 30)).save(path("gray.tif"), dpi=(150, 150))
    picture("1", (50, 60)).save(path("g4cm.tif"), compression="group4",
                                resolution_unit=3, x_resolution=100, y_resolution=40)
    # BMP: PIL always writes a resolution; the no-resolution one is patched.
    picture("1", (33, 17)).save(path("bmp1.bmp"), dpi=(200, 200))
    picture("L", (20, 10)).save(path("bmp8.bmp"), dpi=(150, 300))
    picture("RGB", (21, 11)).save(path("bmp24.bmp"), dpi=(96, 96))
    buf = io.BytesIO()
    picture("RGB", (12, 9)).save(buf, format="BMP")
    raw = bytearray(buf.getvalue())
    raw[38:46] = struct.pack("<ii", 0, 0)
    open(path("bmp24nores.bmp"), "wb").write(raw)
    # PNG
    picture("1", (80, 90)).save(path("mono.png"), dpi=(300, 300))
    picture("RGB", (70, 50)).save(path("rgb.png"))
    pal = Image.new("P", (25, 35))
    pal.putpalette([v for i in range(256) for v in (i, 255 - i, i // 2)])
    pal.putdata([i % 256 for i in range(25 * 35)])  # every index used: 8 bits per pixel
    pal.save(path("pal.png"), dpi=(72, 72))
    picture("RGBA", (16, 16)).save(path("rgba.png"), dpi=(600, 600))
    # JPEG: JFIF in inches, without density, in centimetres (patched), EXIF only
    picture("L", (64, 32)).save(path("gray.jpg"), dpi=(300, 300))
    picture("RGB", (48, 40)).save(path("rgb.jpg"), dpi=(72, 144))
    picture("RGB", (40, 30)).save(path("nodpi.jpg"))
    buf = io.BytesIO()
    picture("RGB", (20, 20)).save(buf, format="JPEG", dpi=(100, 50))
    raw = bytearray(buf.getvalue())
    assert raw[6:11] == b"JFIF\0"
    raw[13] = 2  # density unit: dots per centimetre
    open(path("cm.jpg"), "wb").write(raw)
    exif = Image.Exif()
    exif[282] = 240.0
    exif[283] = 240.0
    exif[296] = 2
    picture("RGB", (24, 18)).save(path("exif.jpg"), exif=exif.tobytes())
    # Broken files
    data = open(path("mono400.tif"), "rb").read()
    open(path("cut100.tif"), "wb").write(data[:100])
    open(path("cut.png"), "wb").write(open(path("mono.png"), "rb").read()[:40])
    open(path("cut.jpg"), "wb").write(open(path("gray.jpg"), "rb").read()[:30])
    open(path("cut.bmp"), "wb").write(open(path("bmp24.bmp"), "rb").read()[:30])
    open(path("text.tif"), "w").write("this is a text file, not an image\n")
    open(path("empty.png"), "wb").close()

    with open(path("manifest.txt"), "w") as out:
        for name in sorted(os.listdir(folder)):
            if name == "manifest.txt":
                continue
            try:
                with Image.open(path(name)) as im:
                    im.load()
                    dpi = im.info.get("dpi", (0, 0))
                    # PIL reports 1 for a TIFF without resolution tags.
                    if im.format == "TIFF" and 282 not in im.tag_v2:
                        dpi = (0, 0)
                    out.write("%s %d %d %d %d %d\n" % (name, im.width, im.height, BITS[im.mode],
                                                       round(dpi[0]), round(dpi[1])))
            except Exception:
                pass


if __name__ == "__main__":
    warnings.simplefilter("ignore")
    main(sys.argv[1])
