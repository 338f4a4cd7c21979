// The program's icon, the class icon of both window classes and the picture of the About box.
#pragma once

#define IDI_TLYQ 1
