/*
 * Loads FFmpeg at run time and gathers its functions into one table of pointers. The first call to
 * available(), loadError() or lib() triggers a single load with the chosen names, and the outcome,
 * a table or an error text, is kept for later calls. Other names therefore have to be set before
 * any of these.
 */
#include "avlib.h"

#include <QLoggingCategory>

#include <dlfcn.h>

#include <optional>

namespace Media {
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
}

namespace Av {

using Media::lcMedia;

namespace {

// Two steps, so that a version macro is expanded before it becomes text: a major of 60 for avutil
// gives "libavutil.so.60".
#define LUMARO_AV_STRING(x) #x
#define LUMARO_AV_SONAME(name, major) "lib" name ".so." LUMARO_AV_STRING(major)

struct Loaded {
    std::optional<Library> library;
    QByteArray error;
};

Names &chosenNames()
{
    static Names names = defaultNames();
    return names;
}

// Kept for the life of the process: FFmpeg's objects outlive any one caller.
void *open(const char *soname, QByteArray *error)
{
    // RTLD_NOW makes unresolved symbols fail here, not at some later call.
    void *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        *error = QByteArray(soname) + ": " + dlerror();
    return handle;
}

Loaded load(const Names &names)
{
    Loaded loaded;
    // Each library is opened only if the one before it was, so a null avformat stands for a
    // failure anywhere in the chain, and the error is that of the first to fail.
    void *const avutil = open(names.avutil, &loaded.error);
    void *const swresample = avutil ? open(names.swresample, &loaded.error) : nullptr;
    void *const swscale = swresample ? open(names.swscale, &loaded.error) : nullptr;
    void *const avcodec = swscale ? open(names.avcodec, &loaded.error) : nullptr;
    void *const avformat = avcodec ? open(names.avformat, &loaded.error) : nullptr;
    if (!avformat) {
        qCWarning(lcMedia, "FFmpeg could not be loaded; no video work on this machine: %s", loaded.error.constData());
        return loaded;
    }
    Library library;
// The list's first column picks one of the handles above: av_frame_free is looked up through
// avutil. One missing function ends the load without a table.
#define LUMARO_AV_RESOLVE(handle, name)                                                                                \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                          \
    if (!library.name) {                                                                                               \
        loaded.error = "FFmpeg has no " #name;                                                                         \
        qCWarning(lcMedia, "%s; no video work on this machine", loaded.error.constData());                             \
        return loaded;                                                                                                 \
    }
    LUMARO_AV_FUNCTIONS(LUMARO_AV_RESOLVE)
#undef LUMARO_AV_RESOLVE
    loaded.library = library;
    return loaded;
}

const Loaded &loaded()
{
    // Initialised once even if threads race to it; a failed load is kept too and not tried again.
    static const Loaded once = load(chosenNames());
    return once;
}

}

Names defaultNames()
{
    return Names {
        LUMARO_AV_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
        LUMARO_AV_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
        LUMARO_AV_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
        LUMARO_AV_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
        LUMARO_AV_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    };
}

void useNames(const Names &names)
{
    chosenNames() = names;
}

bool available()
{
    return loaded().library.has_value();
}

QByteArray loadError()
{
    return loaded().error;
}

const Library &lib()
{
    // Reached only behind available(); a caller that skipped it is a bug of ours.
    Q_ASSERT(available());
    return *loaded().library;
}

}
