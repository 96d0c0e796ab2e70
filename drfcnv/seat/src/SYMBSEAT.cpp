// The public operations of the symbol seat ("SYMBSEAT").
#include "seat_lib.h"

namespace {
seat::SeatLib& Lib() {
    // Made on first use and shared by every SYMBSEAT_ call, so Open, Find, GetPrim, GetName and
    // Close act on one state; "SYMBSEAT" is the name opened when the caller gives a default such
    // as "********" or an empty one.
    static seat::SeatLib lib("SYMBSEAT");
    return lib;
}
}  // namespace

void SYMBSEAT_OPEN(SSCB& scb, std::string_view name, uint8_t mode) { Lib().Open(scb, name, mode); }
void SYMBSEAT_FIND(SSCB& scb, int16_t symno, std::string& name, double& x, double& y, int16_t& count,
                   bool& err) {
    Lib().Find(scb, symno, name, x, y, count, err);
}
void SYMBSEAT_GETPRIM(SSCB& scb, seat_prm_rec& prim) { Lib().GetPrim(scb, prim); }
bool SYMBSEAT_GETNAME(SSCB& scb, int16_t symno, std::string& name) { return Lib().GetName(scb, symno, name); }
void SYMBSEAT_CLOSE(SSCB& scb) { Lib().Close(scb); }
