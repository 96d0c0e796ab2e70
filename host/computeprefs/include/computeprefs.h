// The calculation-condition dialogs of the host. The notes hand them the open
// binder's condition block before they open; the call is recorded.
#pragma once

class TJyouken;

void SETJYOUKENPTR(TJyouken* conditions);
// The block handed last; null before any.
TJyouken* GETJYOUKENPTR();
