#pragma once

#include <QtGlobal>

// The process-wide instances (`UserDefaults::shared()`, `AppConfig::shared()`,
// `SecretStore::shared()`) are ordinary classes: main() makes each one and registers it
// with setShared(); tests register fresh ones. Nothing is made on first use: reaching
// one that was never registered stops the process in every build, because a silent
// stand-in (the full edition, a throw-away store) would hide the mistake. An instance
// that is destroyed while registered unregisters itself.
template<typename T> class SharedInstance {
public:
    static T &get(const char *className)
    {
        if (!s_instance)
            qFatal("%s::shared() was used, but main() never registered one with %s::setShared()", className, className);
        return *s_instance;
    }

    static void set(T *instance) { s_instance = instance; }

    static void forget(const T *instance)
    {
        if (s_instance == instance)
            s_instance = nullptr;
    }

private:
    static inline T *s_instance = nullptr;
};
