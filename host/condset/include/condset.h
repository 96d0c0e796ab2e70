// The calculation conditions TJyouken of the condition library: a default
// block is what a calculation runs with when the binder's own are not wanted.
// TSaveJyouken stores a block as a numbered condition set in the library's
// conditions file and reads it back, with hooks through which a note adds
// items of its own. Only what the notes use is here.
#pragma once
#include <string>

class TJyouken {
public:
    // The default conditions.
    TJyouken();
    virtual ~TJyouken();
    bool set = false;  // conditions the user saved (a default block is not)
    int number = 0;    // the condition-set number, 0 for the defaults
};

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

    // Stores the set; false (the hook not called) when the file cannot be written.
    bool Save(unsigned flags = JK_ALL);
    // Reads the set into the block; false (block unchanged, hook not called)
    // when the set was never stored or the file cannot be read.
    bool Load(unsigned flags = JK_ALL);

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
