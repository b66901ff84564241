#pragma once

#include <QString>

// How a finished run tells a user who is working elsewhere: the window asks for
// attention once and the tray shows a marker. The app installs the real one; tests use
// a recording one.
class Attention {
public:
    virtual ~Attention() = default;

    virtual bool isApplicationActive() const = 0;
    // One informational request, not a repeated one.
    virtual void requestAttention() = 0;
    // The marker next to the app's icon; empty clears it.
    virtual void setBadge(const QString &label) = 0;
};
