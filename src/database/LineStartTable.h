#pragma once
// The line start table lives in the foundation now, where operator mode shares it.
#include "foundation/LineStartTable.h"
