// The calculation conditions TJyouken of the condition library: a default
// block is what a calculation runs with when the binder's own are not wanted.
// TSaveJyouken stores a block as a numbered condition set in the library's
// conditions file and reads it back, with hooks through which a note adds
// items of its own. Only what the notes use is here.
#pragma once
#include <string>

namespace owl {
class TWindow;
}

// The area-rounding part of the conditions (地積丸め): how the area of a
// parcel is cut for the register, by land category. The default rule cuts
// (never rounds up) to two decimals for 宅地 (code 1) and 鉱泉地 (code 2), and
// for other land of less than 10 m²; other land of 10 m² or more is cut to
// whole m². Negative areas are cut toward zero the same way.
class JCHISEKI {
public:
    // The rounding dialog "JCHISEKI": edit 101 the decimals of FineDecimals,
    // edit 102 those of CoarseDecimals (each 0 to MaxDecimals); OK takes them
    // over and answers true, Cancel leaves the rule and answers false. A
    // result scripted for "JCHISEKI::SetDlg" answers without the dialog.
    bool SetDlg(owl::TWindow* window);
    static constexpr int MaxDecimals = 4;
    double Round(int categoryCode, double area) const;
    // The rounded area as the register writes it: "%.2f" for two decimals,
    // whole numbers without a point. `text` takes at least 32 bytes.
    void RoundString(char* text, int categoryCode, double area) const;
    // Decimals kept for 宅地 and 鉱泉地 and for small land (default 2), and
    // for other land of 10 m² or more (default 0).
    int FineDecimals = 2;
    int CoarseDecimals = 0;

private:
    int DecimalsFor(int categoryCode, double area) const;
};

class TJyouken {
public:
    // The default conditions.
    TJyouken();
    virtual ~TJyouken();
    bool set = false;  // conditions the user saved (a default block is not)
    int number = 0;    // the condition-set number, 0 for the defaults
    JCHISEKI chiseki;  // the area rounding
};

// Resets the conditions to the defaults after asking; recorded.
// The block's set mark and set number stay: what the user set is reset, not
// whether the binder's conditions were ever set.
int INITJYOUKEN(TJyouken* conditions, owl::TWindow* window);

// Parts of a condition set a save or load takes in (the hooks' flags).
enum : unsigned {
    JK_CALC = 0x01,  // the calculation conditions themselves
    JK_ADD = 0x80,   // the items the caller adds through its hooks
    JK_ALL = 0xFFu,
};

// The saver of one condition set. Save and Load move the block to and from
// the conditions file ("JYOUKEN.INI" in the host's main data folder); each
// calls its hook afterwards with the flags it was given, and a derived saver
// stores or reads its own items there with SaveAdd and LoadAdd.
class TSaveJyouken {
public:
    // `conditions` may be null: then only the hooks' items move.
    TSaveJyouken(TJyouken* conditions, int setNo);
    virtual ~TSaveJyouken();
    virtual void SaveHook(unsigned flags);
    virtual void LoadHook(unsigned flags);

    // Stores the set (with JK_CALC: the block's set mark, number and area
    // rounding); false (the hook not called) when the file cannot be written.
    bool Save(unsigned flags = JK_ALL);
    // Reads the set into the block; false (block unchanged, hook not called)
    // when the set was never stored or the file cannot be read.
    bool Load(unsigned flags = JK_ALL);
    // The save and load dialogs: the user picks the set; on OK the set is
    // saved or loaded (hooks included). 1 on OK, 0 on Cancel; a set that
    // cannot be stored is said in a message box and gives 0.
    int SaveDlg(owl::TWindow* window);
    int LoadDlg(owl::TWindow* window);

    // One added item of the set, by item and key. SaveAdd refuses a text the
    // file cannot hold (a line break). LoadAdd fills `text` (of `size` bytes)
    // and answers true; a missing item gives false and an empty text, and so
    // does a stored text longer than the buffer (never cut).
    bool SaveAdd(const char* item, const char* key, const char* text);
    bool LoadAdd(const char* item, const char* key, char* text, int size);

    // The conditions file in Windows form.
    static std::string FilePath();
    int SetNo() const { return setNo_; }

protected:
    TJyouken* conditions_;
    int setNo_;
};
