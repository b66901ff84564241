#pragma once

#include "idlealarm.h"
#include "workspace.h"

#include <QList>
#include <QUrl>

// What the run bar's tests stand in for: the account refresh's timer, which never
// fires, and the user's browser, which records the pages a sign-in opens.
class BrowserWorkspace final : public Workspace {
public:
    QList<QUrl> opened;
    void openURL(const QUrl &url) override { opened.append(url); }
    void activateApp() override { }
};
