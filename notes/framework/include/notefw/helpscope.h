// A help context held for a scope: pushed when the scope starts and popped
// when it ends, however it ends (also when the work in between throws), so
// the help library's stack stays balanced.
#pragma once
#include "helpctx.h"

class THelpScope {
public:
    explicit THelpScope(int context) { WINSHELPPUSH(context); }
    ~THelpScope() { WINSHELPPOP(); }
    THelpScope(const THelpScope&) = delete;
    THelpScope& operator=(const THelpScope&) = delete;
};
