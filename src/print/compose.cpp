#include "print/compose.h"
