// New drafts of the converter (module NEWDRFMK): header names, paper frame,
// leaf and layer 1, the mode block from the mode template file, the drawing
// frame polyline; and JISSEN_SET of module EXUTIL. The template file is made
// once and then only read.
#pragma once
#include <cstdint>
#include <string>

#include "draftdb/records.h"

// The 2048-byte block of template values, as the template file is first made.
void NEWDRFMK_TEMPLATE(uint8_t block[2048]);
// The mode template file's name (folder kind 200 + MODEINFM.BIN or MODEINFD.BIN).
void NEWDRFMK_TEMPLATE_NAME(std::string& name);

void NEW_ZUMEN_SETTING(DBCB& cb, double h, double w);
// Appends the closed frame polyline (0,h) (0,0) (w,0) (w,h) (0,h) at the end of
// the draft, after whatever records it holds.
void ZUWAKUPOLYLINEPUT(DBCB& cb, double h, double w);
void DEL_MODEINF_BIN();
void JISSEN_SET(ltype& lt);
