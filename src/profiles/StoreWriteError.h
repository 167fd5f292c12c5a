#pragma once
// The store's write error lives with the store itself; this header keeps the older include path.

#include "foundation/StoreError.h"
