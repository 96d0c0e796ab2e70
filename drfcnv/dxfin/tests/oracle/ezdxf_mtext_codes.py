# Writes with ezdxf an R2000 drawing in code page 932 of MTEXTs longer than
# 255 bytes, each holding one inline code with a parameter (a font in a
# group, a height, a colour, an alignment, a tracking, paragraph settings)
# or a path of typed (escaped) backslashes that begins at every byte from
# 230 to 260 and from 490 to 520, after a prefix of ASCII or of double-byte
# characters. MTEXT k stands at (0, -10 k). Prints the plain
# text ezdxf makes of each (plain_text), one a line, as code page 932 hex.
# Usage: ezdxf_mtext_codes.py file.dxf
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
path = sys.argv[1]
CODES = ["{\\fMS Gothic|b0|i0|c128|p49;WORD}", "\\H2.5x;", "\\C1;", "\\A1;", "\\T1.5;",
         "{\\fＭＳ 明朝|b0|i0|c128|p17;注記}", "\\pxqc;", "C:\\\\Koji\\\\Hyo\\\\x"]


def prefix(n, wide):
    if not wide:
        return "A" * n
    return "A" * (n % 2) + "地番" * (n // 4) + "地" * (n // 2 % 2)


doc = ezdxf.new("R2000")
doc.encoding = "cp932"
msp = doc.modelspace()
k = 0
for code in CODES:
    for at in list(range(230, 261)) + list(range(490, 521)):
        for wide in (False, True):
            tail = "終わり" if wide else " tail"
            msp.add_mtext(prefix(at, wide) + code + tail, dxfattribs={"char_height": 1.0, "insert": (0, -10 * k)})
            k += 1
doc.saveas(path)
for e in ezdxf.readfile(path).modelspace():
    print(e.plain_text(split=False).encode("cp932").hex())
