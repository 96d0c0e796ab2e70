// The ordinary-building registration-data writer HouseReg, an outside
// library. The stand-in records what the writer reads (the output path of
// the host INI [LEGALFILE] F, the case type [LEGAL_TOUT_1] TYPF, the drawing
// date DAY and the hand-over file "~DSelect.tmp" of the temporary folder)
// and writes that record as text to the output path; it is a record of the
// call, not a registration-data file.
#pragma once

struct ZRDB;
namespace owl {
class TWindow;
}

extern "C" {
// 1 when the record was written; 0 without an output path or when the file
// cannot be written (scripted result "HOUSEREGOUT" 0 also refuses).
int HOUSEREGOUT(ZRDB* db, owl::TWindow* note);
}
