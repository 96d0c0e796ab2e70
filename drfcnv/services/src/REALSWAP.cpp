// Module REALSWAP: exchanges two reals.
#include <utility>

#include "drfcnv/geom.h"

void REALSWAP(double& a, double& b) { std::swap(a, b); }
