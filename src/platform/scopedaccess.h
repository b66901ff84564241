#pragma once

#include <QUrl>

// Files the user handed over stay readable for as long as the process runs here, so
// there is no access to open or close around a run. The calls stay, so that a run's
// code reads the same on every desktop.
namespace ScopedAccess {

// Whether access was started and must be stopped again; never here.
inline bool start(const QUrl &)
{
    return false;
}

inline void stop(const QUrl &) { }

}
