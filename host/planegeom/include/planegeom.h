// Plane-geometry helpers of the host.
#pragma once

// Reads a number typed by a user: leading blanks, an optional sign, digits
// with one decimal point; full-width digits, sign and point count as their
// ASCII forms. Reading stops at the first other character; a text without
// any digit, or a null text, reads as 0.
double __AtoD(const char* text);
