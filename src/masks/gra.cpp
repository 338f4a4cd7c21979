#include "masks/gra.h"
