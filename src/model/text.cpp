#include "model/classify.h"

#include <cstring>

void fnTrim(char *szText) {
    size_t nLen = std::strlen(szText);
    // An all-white text must not make the end search walk before the text's start.
    while (nLen > 0 && fnIsWhite((unsigned char)szText[nLen - 1]))
        nLen--;
    szText[nLen] = '\0';
    size_t nLead = 0;
    while (nLead < nLen && fnIsWhite((unsigned char)szText[nLead]))
        nLead++;
    if (nLead > 0)
        std::memmove(szText, szText + nLead, nLen - nLead + 1);
}

void fnUpcase(char *szText) {
    for (char *p = szText; *p; p++)
        if (*p >= 'a' && *p <= 'z')
            *p = (char)(*p - 'a' + 'A');
}
