// The condition dialogs, recorded with the block they work on.
#include "computeprefs.h"
#include "hostenv/control.h"

// Each expansion defines one dialog under the macro's argument: it records that name with "set" or
// "null" for whether GETJYOUKENPTR holds a block, then answers the result scripted under that
// name, 0 when none is.
#define KARVO_CONDITION_DIALOG(NAME)                                    \
    int NAME(owl::TWindow*) {                                           \
        hostenv::RecordCall(#NAME, {GETJYOUKENPTR() ? "set" : "null"}); \
        return hostenv::ScriptedResult(#NAME, 0);                       \
    }

KARVO_CONDITION_DIALOG(SETCALCOMJKN)
KARVO_CONDITION_DIALOG(SETCALPGNJKN)
KARVO_CONDITION_DIALOG(SETCALAREAJKN)
KARVO_CONDITION_DIALOG(SETCALSANJKN)
KARVO_CONDITION_DIALOG(KIJUNJYOUKEN)
KARVO_CONDITION_DIALOG(SETCALKJNTNGJKN)
KARVO_CONDITION_DIALOG(SETCALPRIJKN)
KARVO_CONDITION_DIALOG(JISANDLG)
KARVO_CONDITION_DIALOG(KAKUTIFUGODLG)
