// The note menus: one builder for every note module's menu resources (the
// full menu and the "_PEN" variant of small screens), and the host's own
// items that each note menu carries. Ids from 9000 up belong to the host: the
// note window passes them on to the host frame, which answers them.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "owl/module.h"

// The host's commands in the note menus.
enum : int {
    HOSTCMD_FIRST = 9000,
    HOSTCMD_THUMBNAILCABINET = 9000,
    HOSTCMD_COMMISSIONLEDGER = 9002,
    HOSTCMD_SYSTEMNOTE = 9003,
    HOSTCMD_LANDNOTE = 9004,
    HOSTCMD_HOUSENOTE = 9005,
    HOSTCMD_UNITNOTE = 9006,
    HOSTCMD_RIGHTSNOTE = 9007,
    HOSTCMD_SECTIONNOTE = 9008,
    HOSTCMD_CABINET = 9018,
    HOSTCMD_RACK = 9019,
    HOSTCMD_ENDSYSTEM = 9021,
    HOSTCMD_CUT = 9050,
    HOSTCMD_COPY = 9051,
    HOSTCMD_PASTE = 9052,
    HOSTCMD_PRINTERSETUP = 9054,
    HOSTCMD_PLOTTER = 9057,
    HOSTCMD_LAST = 9057,
};

// The menu text of a host command; null for an id the host does not own.
const char* HostCommandText(int id);

using NoteMenuItems = std::vector<std::pair<int, std::string>>;

// The host items of a note's system popup: the commission ledger, the
// cabinets and the rack, the plotter control, the switches to the other
// notes (the note's own, `ownNote`, left out) and the end of the system.
NoteMenuItems HostSystemItems(int ownNote);
// The host items of the edit popups (9050 to 9052).
NoteMenuItems HostEditItems();
// One host item (for the printer set-up 9054 of the printing or condition popups).
std::pair<int, std::string> HostItem(int id);

// `items` followed by `more`.
NoteMenuItems Joined(NoteMenuItems items, const NoteMenuItems& more);

struct NotePopup {
    std::string title;     // with its accelerator
    std::string penTitle;  // the "_PEN" menu's title
    NoteMenuItems items;
};

// The system popup of the building, rights and system notes: location,
// capacity, binder save and automatic save (1001 to 1004), then the host's
// items of note `ownNote`.
NotePopup NoteSystemPopup(int ownNote);

// A menu resource from its popups: the pen titles when `pen`, and without
// the items whose ids are in `leftOut`.
owl::TMenuTemplate MakeNoteMenu(const char* name, const std::vector<NotePopup>& popups, bool pen,
                                std::initializer_list<int> leftOut = {});
