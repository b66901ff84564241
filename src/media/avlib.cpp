#include "avlib.h"

#include <QByteArray>

#include <dlfcn.h>

namespace Av {

namespace {

#define LUMARO_AV_STRING(x) #x
#define LUMARO_AV_SONAME(name, major) "lib" name ".so." LUMARO_AV_STRING(major)

void *open(const char *soname)
{
    // Kept for the life of the process: FFmpeg's objects outlive any one caller.
    void *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        qFatal("Lumaro could not load %s: %s", soname, dlerror());
    return handle;
}

Library load()
{
    void *const avutil = open(LUMARO_AV_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR));
    void *const swresample = open(LUMARO_AV_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR));
    void *const swscale = open(LUMARO_AV_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR));
    void *const avcodec = open(LUMARO_AV_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR));
    void *const avformat = open(LUMARO_AV_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR));
    Library library;
#define LUMARO_AV_RESOLVE(handle, name)                                                                                \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                          \
    if (!library.name)                                                                                                 \
        qFatal("Lumaro could not find %s in FFmpeg", #name);
    LUMARO_AV_FUNCTIONS(LUMARO_AV_RESOLVE)
#undef LUMARO_AV_RESOLVE
    return library;
}

}

const Library &lib()
{
    static const Library library = load();
    return library;
}

}
