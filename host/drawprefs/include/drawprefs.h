// The host's drawing-settings library: the base CAD settings dialog.
#pragma once

namespace owl {
class TWindow;
}

// Shows the base CAD settings dialog for the window; recorded as "MC_DIZ".
extern "C" void MC_DIZ(owl::TWindow* window);
