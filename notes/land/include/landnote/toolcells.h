// The land note's tool cells: the tools shown in the empty cells of its
// program menus, their display names, and the note's hook for the program
// menus' source.
#pragma once
#include "win/types.h"

class TNote;
class TToolCells;
struct CELL;

// The display name of a tool command; "" for any other id.
const char* GetToolCommandName(unsigned id);
// The tool command of a cell of the menu at `menuIndex`; 0 when the cell is
// no tool cell.
unsigned GetToolCellCommand(unsigned menuIndex, const CELL* cell);
// Fills `name` (`size` bytes with the terminator, cut at a character) and
// returns true when the cell is a tool cell; otherwise "" and false.
bool GetToolCellName(unsigned menuIndex, const CELL* cell, char* name, int size);
// Posts the cell's tool command to the note; false without a note or a tool.
bool ExecToolCell(TNote* note, unsigned menuIndex, const CELL* cell);
// The land note's hook for its program menus' source.
TToolCells& LandToolCells();
