// The condition block's default values.
#include "condset.h"

TJyouken::TJyouken() = default;
TJyouken::~TJyouken() = default;
