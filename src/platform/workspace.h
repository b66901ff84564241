#pragma once

#include <QUrl>

// What the application asks of the desktop: open an address in the user's browser,
// and bring the application in front of other windows. The app installs the
// desktop's own; tests install one that records what was asked.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual void openURL(const QUrl &url) = 0;
    virtual void activateApp() = 0;

    // Until the app installs one, requests are dropped (and logged, without the address).
    static Workspace &shared();
    static void setShared(Workspace *workspace);
};
