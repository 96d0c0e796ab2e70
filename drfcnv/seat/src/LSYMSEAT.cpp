// The public operations of the line-symbol seat ("LSYMSEAT").
#include "seat_lib.h"

namespace {
// One SeatLib per process, built on the first call with "LSYMSEAT" as its default name. Every
// LSYMSEAT_ operation below shares its open files, bounds and search memo, so only one control
// block can use the seat at a time.
seat::SeatLib& Lib() {
    static seat::SeatLib lib("LSYMSEAT");
    return lib;
}
}  // namespace

void LSYMSEAT_OPEN(SSCB& scb, std::string_view name, uint8_t mode) { Lib().Open(scb, name, mode); }
void LSYMSEAT_FIND(SSCB& scb, int16_t symno, std::string& name, double& x, double& y, int16_t& count,
                   bool& err) {
    Lib().Find(scb, symno, name, x, y, count, err);
}
void LSYMSEAT_GETPRIM(SSCB& scb, seat_prm_rec& prim) { Lib().GetPrim(scb, prim); }
bool LSYMSEAT_GETNAME(SSCB& scb, int16_t symno, std::string& name) { return Lib().GetName(scb, symno, name); }
void LSYMSEAT_CLOSE(SSCB& scb) { Lib().Close(scb); }
