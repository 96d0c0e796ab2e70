// The rights note's menu "RIGHTSNOTE" (one menu: the pen flag is ignored) and
// the ids its response table routes to the command dispatcher (the host's
// items go on to the host frame).
#pragma once
#include <vector>

#include "owl/module.h"

owl::TMenuTemplate RightsNoteMenu();
// The 22 command ids of the rights note, in menu order.
const std::vector<int>& RightsNoteCommands();
