# Writes with ezdxf, in the DXF version given and the code page ezdxf gives
# a new drawing by default (ANSI_1252 up to R2004: the characters of that
# page as its bytes, every other one as a \U+XXXX escape; UTF-8 from R2007
# on), one drawing of survey texts: a layer "境界—点" holding the TEXTs
# "方位角 45°30′15″", "境界点…表示", "面積 123.45m²" and "幅員 4.0m×3.0m",
# one above the other. Prints the file's $DWGCODEPAGE.
# Usage: ezdxf_codepages.py R12|R2000|R2004|R2018 file.dxf
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
ver, path = sys.argv[1], sys.argv[2]
doc = ezdxf.new(ver)
doc.layers.add("境界—点", color=3)
msp = doc.modelspace()
texts = ["方位角 45°30′15″", "境界点…表示", "面積 123.45m²", "幅員 4.0m×3.0m"]
for i, text in enumerate(texts):
    msp.add_text(text, dxfattribs={"layer": "境界—点", "height": 2.5, "insert": (10, 100 - 10 * i)})
doc.saveas(path)
print(ezdxf.readfile(path).header["$DWGCODEPAGE"])
