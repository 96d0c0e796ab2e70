// The section-data library: the calculation packs of longitudinal and
// cross-section surveys (縦横断), each with a list of programs and a list of
// data parts, and the numbered data commands on them. The open binder's
// section data is kept in its "Jodan" folder ("Jodan\JdnParts.txt", our own
// text format, Shift-JIS: "P <TAB> id <TAB> title {<TAB> program}" a pack,
// "D <TAB> pack id <TAB> name <TAB> program name <TAB> date" a data part, lines
// ended by CR LF). Without that file the library's own packs are offered with
// no data parts.
//
// Programs, data inputs and data commands do their work outside: here each is
// recorded in the host call log ("XJuodan::ProInput", "XJuodan::DataInput",
// "XJuodan::DataCommand" with "sleep" or "awake" for the half-width
// suspension atom HANKAKU_SLEEP) and answers the result scripted for its name (for a
// data command first "XJuodan::DataCommand <code>", then the plain name; 1
// when none). Data command 120 deletes the data part under the cursor of the
// data-list window and answers 0 when there is none or the file cannot be
// written.
//
// A binder that holds "ConvStt.Go" asked for the conversion of its old
// section data: the first XJuodan made on it adds a levelling and a total-station
// observation part for each old data file found ("Jodan\Judan_lv.db",
// "Jodan\Judan_ts.db") to the first pack and removes the request.
#pragma once
#include <string>
#include <vector>

namespace owl {
class TWindow;
}
class TBSheet;

class XJuodan {
public:
    // The open binder's section data (host folder 31).
    XJuodan();
    ~XJuodan();
    XJuodan(const XJuodan&) = delete;
    XJuodan& operator=(const XJuodan&) = delete;

    int PackCnt = 0;                 // number of calculation packs
    TBSheet* DataListWnd = nullptr;  // the data-list window (a grid sheet), set by its owner

    // Pack i's id and title (0 and "" outside the packs).
    int PackId(int i) const;
    const char* PackTitle(int i) const;
    // Selects the pack `id` for its programs (mode 0) or its data parts (mode 1).
    void SetPackId(int id, int mode);

    // The selected pack's programs, two a row.
    int ProRowCnt() const;
    const char* ProName(int row, int col) const;
    int ProInput(owl::TWindow* note, int row, int col);

    // The selected pack's data parts.
    int DataCnt() const;
    const char* DataName(int row) const;
    const char* DataProName(int row) const;
    const char* DataDate(int row) const;
    int DataInput(owl::TWindow* note, int row);
    // Runs the numbered data command; 0 when it did nothing.
    int DataCommand(owl::TWindow* note, int code);

    struct Pack {
        int id = 0;
        std::string title;
        std::vector<std::string> programs;
    };
    struct Part {
        int pack = 0;
        std::string name, program, date;
    };

private:
    const Part* PartAt(int row) const;
    int PartIndex(int row) const;
    bool Save();
    void Convert();

    std::string folder_;
    std::vector<Pack> packs_;
    std::vector<Part> parts_;
    int selected_ = 0;
    int mode_ = 0;
    bool readable_ = true;
};

namespace profiledata {
// The data file's path in a binder folder (Windows form).
std::string DataFile(const std::string& binderFolder);
// The library's own packs.
const std::vector<XJuodan::Pack>& DefaultPacks();
// Reads and writes the data file's bytes; Parse gives false with a reason
// for a broken file.
bool Parse(const std::string& bytes, std::vector<XJuodan::Pack>& packs, std::vector<XJuodan::Part>& parts,
           std::string* error = nullptr);
std::string Format(const std::vector<XJuodan::Pack>& packs, const std::vector<XJuodan::Part>& parts);
// Writes a binder's section data (for fixtures and the samples); empty packs
// write the library's own.
bool WriteSectionData(const std::string& binderFolder, const std::vector<XJuodan::Pack>& packs,
                      const std::vector<XJuodan::Part>& parts);
}  // namespace profiledata
