// The small text and flag helpers every VXR generation shares: deleting,
// blank removal, the symbol-pattern prefix, half- to full-width conversion,
// character counts, the arrow-end flags, and the symbol and special-line name
// tables read from the host's SLN files. Texts are CP932 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/planegeom.h"
#include "drawing/textstyles.h"

// Deletes `count` bytes at `pos` of the NUL-terminated text in place; the count
// is cut to the end of the text, and a position at or past the end (or a
// negative one) changes nothing.
void DelStr(char* text, int pos, int count);
// Removes every blank (0x20) in place.
void CutSpace(char* text);
// Puts "P" in front of the line in a buffer of `size` bytes; 0 (line
// unchanged) when the longer line would not fit.
int AddPrefixP(char* line, size_t size);
// Converts the half-width characters of the text to full width in place
// (HANSTRTOZEN), in a buffer of `size` bytes: a result that does not fit is
// cut at a character boundary. Returns 1.
int HanToZen(char* text, size_t size);
// Counts double-byte characters into `wide` and single-byte ones into
// `narrow` (both reset first). A lead byte at the very end counts as narrow.
void CountZenHan(const char* text, int* wide, int* narrow);
// Replaces in place every double-byte character F0 D6 by 87 75 (the
// square-metre sign); single-byte characters stay, a lead byte at the very
// end (without its second byte) is dropped, and the text is cut to `length`
// bytes at a character boundary.
void ChgMojiGaiji(char* text, size_t length);
// Puts the smaller value first; 1 when they were swapped.
int SortPair(unsigned short& a, unsigned short& b);

// Removes CR and LF from the end of the text, at most two of them; true when
// one was removed.
bool CutCrLf(std::string& text);

// The outline corners of a general or dimension text placed at `base` with
// `height` and the clockwise `angle` (corner 0 to 1 the line the text stands
// on, corner 3 to 2 the opposite line). The alignment comes from the control
// bits 0x01-0x08, the column form from 0x10 (general texts only); a
// dimension text has the width ratio 1 and no spacing. Returns 4, or 0 for
// an empty text.
int GeneStrPolygon(const std::string& text, const GENESTR& str, const PT& base, double height, double angle,
                   PT out[4]);
int MeasStrPolygon(const std::string& text, const MEASSTR& str, const PT& base, double height, double angle,
                   PT out[4]);

// Terminator kind of an arrow end's flags: bit 0 -> 2; bits 1 and 2 -> 4 with
// bit 3, else 3; bit 1 or 2 -> 1; else 0.
int ArwFlgToYkind(uint8_t flag);
// Line mode of an arrow end: 0x20 clear -> 1; 0x20 and 0x40 -> 3; 0x20 only -> 2.
int ArwFlgToLnMode(uint8_t flag);

// A table of 256 names read from an SLN file: entries 1 to 256 name the
// numbers 1 to 256, every entry "未定義" until the file names it.
class MakeTblc {
public:
    static constexpr size_t kEntries = 257;
    static constexpr size_t kEntryBytes = 128;
    // Reads the file of that name in host folder 13; a file that does not
    // open leaves every name undefined.
    explicit MakeTblc(const char* file_name);
    MakeTblc();
    virtual ~MakeTblc();
    MakeTblc(const MakeTblc&) = delete;
    MakeTblc& operator=(const MakeTblc&) = delete;

    // The name of a number taken as an unsigned 8-bit value: 1 to 255 give
    // their entries; 0 (and so 256) gives "未定義".
    virtual const char* GetName(unsigned number) const;
    // Entry 1 to 256 as read (nullptr outside).
    const char* Entry(size_t i) const;
    // Reads SLN text: lines that end with LF count, cut after 127 bytes;
    // "[a:b]" selects the entry a x 16 + b + 1, "REMARK:" names it with the
    // text between its first pair of double quotes. A position outside 0-255
    // names nothing until a valid position comes.
    void Read(std::string_view bytes);

private:
    std::unique_ptr<char[][kEntryBytes]> table_;
};

// The variable data of a special line's block: a 34-byte naming datum whose
// first 16-bit value is 101 carries the special line's index in its third
// byte; a 16-byte datum is one point of the line (two 8-byte reals x, y).
bool SlnNameDatum(const std::vector<uint8_t>& data, int* index);
bool SlnPointDatum(const std::vector<uint8_t>& data, PT* p);

// The special-line name file by the host setting [CadCmd] SlnFile: 1
// "SDB500.SLN", 2 "SDB1000.SLN", otherwise "SDB.SLN".
std::string GetSlnFileName();
