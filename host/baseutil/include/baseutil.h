// The host's utility library: the automatic message (I_AUTOMSG), the file
// chooser base class I_OpenFile with its five hooks, the folder part of a path
// (I_GETONLYPATH), a folder scanner (I_FileList), a list view on a dialog
// control (I_ListWindow), folder tree copy, removal and size (I_DIRCOPY,
// I_DIRRM, I_DIRSIZE). Dialogs are answered by the scripted user; calls are recorded.
#pragma once
#include <string>

#include "owl/control.h"
#include "win/types.h"

extern "C" {
// A message for the user (answered like a message box with OK); `width` is
// the message window's width in pixels. Returns the button (1).
int I_AUTOMSG(int width, const char* text, const char* caption);
// Copies the folder part of `path` into `out` (no trailing backslash, but
// "C:\" for a file in a drive's root); "" when the path has no folder. A
// backslash that is the trail byte of a character is not a separator.
void I_GETONLYPATH(char* out, const char* path);
// Copies a folder tree into `target` (made when missing); files there with
// the same names are replaced, others are kept. 0 on failure.
int I_DIRCOPY(const char* source, const char* target);
// Removes a folder tree. 0 on failure or for an empty path.
int I_DIRRM(const char* folder);
// The size in bytes of every file in a folder tree; 0 for a missing or empty
// folder, 0xFFFFFFFF for a tree of that size or more.
DWORD I_DIRSIZE(const char* folder);
}

// Open and save dialogs configured through five hooks, in this slot order.
class I_OpenFile {
public:
    I_OpenFile() = default;
    virtual ~I_OpenFile() = default;

    virtual DWORD OpenFlags();      // 0x81C2C
    virtual DWORD SaveFlags();      // 0x8242E
    virtual const char* Filter();   // pairs of description and pattern, each NUL-ended, then a NUL
    virtual const char* DefExt();   // "*"
    virtual const char* InitDir();  // null: none

    // `path` (size bytes) gives the starting file name; on OK it holds the
    // chosen path and the result is non-zero; 0 on cancel.
    int GetOpenName(owl::TWindow* parent, char* path, int size);
    int GetSaveName(owl::TWindow* parent, char* path, int size);

private:
    int Run(bool save, owl::TWindow* parent, char* path, int size);
};

// Scans a folder for names matching a mask (sorted by name, ignoring case)
// and calls AddFile with the full path of each. Mode 2 reports files only,
// mode 1 folders only, any other mode both.
class I_FileList {
public:
    I_FileList(const char* folder, int mode, const char* mask);
    virtual ~I_FileList() = default;
    // Returns the number of paths reported.
    int Run();
    virtual void AddFile(const char* path) = 0;

private:
    std::string folder_;
    int mode_;
    std::string mask_;
};

// A list view bound to a dialog control.
class I_ListWindow : public owl::TListWindow {
public:
    I_ListWindow(owl::TWindow* parent, int id, owl::TModule* module = nullptr);
    // Repaints the row that has the focus.
    void RedrawFocusedItem();
};
