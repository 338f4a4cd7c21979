// What the resource tables are written with.
#pragma once

#define STRINGIZE2(x) #x
#define STRINGIZE(x) STRINGIZE2(x)
#define COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))
