// The toolbar's ten pictures and nine masks; the two print buttons share one mask.
#include "res/toolbarbitmaps.h"

#include "platform/win.h"
#include "res/restable.h"

#include "res/toolbar/closfl.xpm"
#include "res/toolbar/closflm.xpm"
#include "res/toolbar/clrall.xpm"
#include "res/toolbar/clrallm.xpm"
#include "res/toolbar/clrbnk.xpm"
#include "res/toolbar/clrbnkm.xpm"
#include "res/toolbar/endfnd.xpm"
#include "res/toolbar/endfndm.xpm"
#include "res/toolbar/find.xpm"
#include "res/toolbar/findm.xpm"
#include "res/toolbar/gopts.xpm"
#include "res/toolbar/goptsm.xpm"
#include "res/toolbar/prnmsk.xpm"
#include "res/toolbar/prntfl.xpm"
#include "res/toolbar/prntm.xpm"
#include "res/toolbar/readfl.xpm"
#include "res/toolbar/readflm.xpm"
#include "res/toolbar/report.xpm"
#include "res/toolbar/reportm.xpm"

// A mask's name is its picture's name with M added, as in READFL and READFLM; PRNTFL and PRNMSK
// are the exception, both going with PRNTM. The names are what the button table refers to, so a
// name changed here must be changed there as well.
static const IMAGERES s_toolbarBitmaps[] = {
    {"READFL", readfl_xpm},   {"CLOSFL", closfl_xpm},   {"PRNTFL", prntfl_xpm},
    {"PRNMSK", prnmsk_xpm},   {"REPORT", report_xpm},   {"CLRALL", clrall_xpm},
    {"CLRBNK", clrbnk_xpm},   {"GOPTS", gopts_xpm},     {"FIND", find_xpm},
    {"ENDFND", endfnd_xpm},   {"READFLM", readflm_xpm}, {"CLOSFLM", closflm_xpm},
    {"PRNTM", prntm_xpm},     {"REPORTM", reportm_xpm}, {"CLRALLM", clrallm_xpm},
    {"CLRBNKM", clrbnkm_xpm}, {"GOPTSM", goptsm_xpm},   {"FINDM", findm_xpm},
    {"ENDFNDM", endfndm_xpm},
};

void fnAddToolbarBitmaps() {
    // The count is taken from the array, now 10 + 9 = 19 entries, so a picture added to the table
    // is registered without another change. It must be the array itself: sizeof on a pointer would
    // give a wrong count.
    PlatformAddBitmaps(s_toolbarBitmaps,
                       (int)(sizeof s_toolbarBitmaps / sizeof s_toolbarBitmaps[0]));
}
