// The calculation conditions TJyouken of the condition library: a default
// block is what a calculation runs with when the binder's own are not wanted.
// Only what the notes use is here.
#pragma once

class TJyouken {
public:
    // The default conditions.
    TJyouken();
    virtual ~TJyouken();
    bool set = false;  // conditions the user saved (a default block is not)
    int number = 0;    // the condition-set number, 0 for the defaults
};
