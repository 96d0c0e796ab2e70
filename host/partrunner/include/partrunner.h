// The calculation runner of the host: calculates, previews or prints the
// parts the host has selected. Mode 0 calculates only, 1 prints the
// calculation sheets, 2 previews them. Non-zero when something was done.
#pragma once

namespace owl {
class TWindow;
}

int CB_CALCPART(int a, int b, int mode, int c, owl::TWindow* window);
