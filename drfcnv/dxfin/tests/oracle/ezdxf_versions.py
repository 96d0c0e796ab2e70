# Writes with ezdxf, in the DXF version given, one drawing of Japanese texts
# and names: a layer "測量" with a TEXT "測量図 45° 한" (한 is a character
# code page 932 lacks) and an MTEXT (from R2000 on; R12 has none), a block
# "境界杭" of a LINE and a TEXT, inserted with an ATTRIB. Versions R12 and
# R2000 are written in code page 932 (ANSI_932), R2007 and later in UTF-8 as
# the format requires. Prints the texts ezdxf reads back, one a line, as
# code page 932 hex (a character the code page lacks as its \U+XXXX escape).
# Usage: ezdxf_versions.py R12|R2000|R2007|R2013|R2018 file.dxf
import re
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
ver, path = sys.argv[1], sys.argv[2]
doc = ezdxf.new(ver)
if ver in ("R12", "R2000"):
    doc.encoding = "cp932"
doc.layers.add("測量", color=3)
block = doc.blocks.new("境界杭")
block.add_line((0, 0), (1, 0))
block.add_text("杭", dxfattribs={"height": 1.0, "insert": (0, 1)})
block.add_attdef("NO", (0, -1), dxfattribs={"height": 1.0})
msp = doc.modelspace()
msp.add_text("測量図 45° 한", dxfattribs={"layer": "測量", "height": 2.5, "insert": (10, 10)})
if ver != "R12":
    msp.add_mtext("境界杭の位置\\P45°", dxfattribs={"layer": "測量", "char_height": 2.5, "insert": (10, 30)})
ref = msp.add_blockref("境界杭", (50, 50), dxfattribs={"layer": "測量"})
ref.add_attrib("NO", "点名１", (50, 48), dxfattribs={"height": 1.0})
doc.saveas(path)


def cp932(text):
    # A character the code page lacks as the escape the reader keeps: "\U+"
    # and upper-case digits, whether ezdxf escaped it (R12, R2000) or not.
    text = re.sub(r"\\U\+([0-9a-fA-F]{4})", lambda m: "\\U+" + m.group(1).upper(),
                  text.replace("한", "\\U+D55C"))
    return text.encode("cp932").hex()


back = ezdxf.readfile(path)
for e in back.modelspace():
    if e.dxftype() == "TEXT":
        print(cp932(e.dxf.text))
    elif e.dxftype() == "MTEXT":
        print(cp932(e.plain_text(split=False).replace("\n", " ")))
    elif e.dxftype() == "INSERT":
        for v in e.virtual_entities():
            if v.dxftype() == "TEXT":
                print(cp932(v.dxf.text))
        for a in e.attribs:
            print(cp932(a.dxf.text))
