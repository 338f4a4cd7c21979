// The fixed-width integers the model's records are made of, under the names the program's
// design gives them: 16-bit words and flags, 32-bit line indexes and counts. The platform layer
// names the same types alike, so that code using both sees one type by either name.
#pragma once

#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef int32_t LONG;
