// Preloaded into tallyquill-cli, a system on which libgit2 cannot be loaded: dlopen refuses it,
// with the loader's kind of message, and loads anything else as the real one does.
#include <cstring>
#include <dlfcn.h>

namespace {
bool s_bRefused = false; // the last dlopen was libgit2's, refused
}

extern "C" void *dlopen(const char *szFile, int nMode) {
    s_bRefused = szFile && std::strncmp(szFile, "libgit2.so", 10) == 0;
    if (s_bRefused)
        return nullptr;
    using Dlopen = void *(*)(const char *, int);
    static Dlopen pfnReal = reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
    return pfnReal(szFile, nMode);
}

extern "C" char *dlerror() {
    static char s_szMessage[] = "libgit2.so: cannot open shared object file";
    using Dlerror = char *(*)();
    static Dlerror pfnReal = reinterpret_cast<Dlerror>(dlsym(RTLD_NEXT, "dlerror"));
    if (s_bRefused) {
        s_bRefused = false;
        return s_szMessage;
    }
    return pfnReal();
}
