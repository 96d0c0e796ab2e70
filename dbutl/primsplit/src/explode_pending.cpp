// Stand-ins for the insert and hatched-area explosion workers: they write
// nothing, so until the real workers are linked an insert or a hatched area
// the walk meets is left as it is (the walk does not delete it either).
#include "primsplit/explode.h"

void INSERT_BREAKDOWN(DBCB&, int32_t, int32_t, int32_t, int32_t) {}
void FILL2_BREAKDOWN(DBCB&, int32_t, int32_t, int32_t, int32_t) {}
