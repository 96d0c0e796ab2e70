# Writes an R2000 DXF drawing in code page 932 (ANSI_932) with ezdxf holding
# one MTEXT of COUNT double-byte characters, which ezdxf splits into chunks
# of 250 characters (group 3 ... group 1), and writes the text ezdxf reads
# back from the file, as code page 932 bytes, into the second file.
# Usage: ezdxf_mtext932.py file.dxf text.bin COUNT
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
path, text_path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
chars = []
lead, trail = 0x89, 0x40
while len(chars) < count:
    chars.append(bytes([lead, trail]).decode("cp932"))
    trail += 1
    if trail == 0x7F:
        trail += 1
    if trail > 0xFC:
        lead, trail = lead + 1, 0x40
doc = ezdxf.new("R2000")
doc.encoding = "cp932"
doc.modelspace().add_mtext("".join(chars), dxfattribs={"char_height": 2.5, "insert": (10, 20)})
doc.saveas(path)
back = [e for e in ezdxf.readfile(path).modelspace() if e.dxftype() == "MTEXT"]
open(text_path, "wb").write(back[0].text.encode("cp932"))
