// The scroll-bar arrow pictures the ratio bar draws, in the system colours. Private to the
// controls.
#pragma once

#include "platform/win.h"

// The pictures are named by the ids the system gives its own arrow bitmaps.
#define OBM_UPARROW 32753
#define OBM_DNARROW 32752
#define OBM_LFARROW 32750
#define OBM_RGARROW 32751
#define OBM_UPARROWD 32743
#define OBM_DNARROWD 32742
#define OBM_LFARROWD 32740
#define OBM_RGARROWD 32741
#define OBM_UPARROWI 32737
#define OBM_DNARROWI 32736
#define OBM_LFARROWI 32734
#define OBM_RGARROWI 32735

// The picture's size: the system's vertical or horizontal scroll-bar arrow; 0 x 0 for an id
// that names no arrow.
SIZE fnArrowSize(int nObmId);
// A new bitmap compatible with hdc holding the picture, for the caller to delete; NULL for an
// id that names no arrow or when the bitmap cannot be made.
HBITMAP fnCreateArrowBitmap(HDC hdc, int nObmId);
