/*
 * Defines the single shared font record, all zero until filled.
 */
#include "model/screenfont.h"

ScreenFont g_screenFont;
