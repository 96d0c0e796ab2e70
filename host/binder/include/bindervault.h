// The binder object of the binder system: the numbered items of one binder
// folder (data-version items, the version text). Opening a folder without a
// binder fails; nothing is written until an item is put.
#pragma once
#include <map>
#include <string>

#include "binder/model.h"
#include "win/types.h"

class TBinderObj {
public:
    TBinderObj() = default;
    explicit TBinderObj(const char* folder);
    ~TBinderObj();
    TBinderObj(const TBinderObj&) = delete;
    TBinderObj& operator=(const TBinderObj&) = delete;

    // Opens the binder of a folder (Windows form); FALSE when the folder holds
    // no readable binder.
    BOOL Open(const char* folder);
    void Close();
    BOOL IsOpen() const { return open_; }

    // Copies an item into buf: a number item as its 4 bytes (little-endian), a
    // text item as its bytes with a terminating NUL when there is room (cut
    // without splitting a character). Returns the bytes copied, 0 when the
    // item does not exist.
    int GetData(DWORD item, void* buf, int size);
    // A number item; 0 when it does not exist.
    DWORD GetDWord(DWORD item);
    // Stores an item and writes the item file at once.
    BOOL PutDWord(DWORD item, DWORD value);
    BOOL PutString(DWORD item, const char* text);

private:
    bool open_ = false;
    std::string folder_;
    std::map<DWORD, binder::Item> items_;
};
