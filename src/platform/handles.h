// Memory for the records behind handles (handles.cpp): an address once used is never used again.
#pragma once

#include <cstddef>

namespace platform {

void *handleAlloc(size_t nBytes);
void handleFree(void *p, size_t nBytes);

} // namespace platform
