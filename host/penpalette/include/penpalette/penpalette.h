// The host's pen palette: the colour of each of the 32 colour indexes. The
// host INI's [PenColors] section may set an index as "r,g,b"; the others keep
// the host's standard colours.
#pragma once
#include "win/types.h"

void XGETPENCOLORS(COLORREF table[32]);
