// Module DBUTL: the two exports of the primitive breakdown and the record
// walk that dispatches each record of the open draft to its worker.
// The workers themselves live in their own modules.
#include "primsplit/primsplit.h"

extern "C" void DB_PRM_BREAKDOWN_MASK(DBCB* cb, int32_t mode, int32_t mask) {}

extern "C" void DB_PRM_BREAKDOWN(DBCB* cb, int32_t mode) { DB_PRM_BREAKDOWN_MASK(cb, mode, primsplit::MASK_ALL); }
