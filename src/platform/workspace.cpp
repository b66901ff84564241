#include "workspace.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWorkspace, "lumaro.workspace", QtWarningMsg)

namespace {

// The address is left out of the log: a sign-in address carries its state value.
class NoWorkspace final : public Workspace {
public:
    void openURL(const QUrl &) override { qCWarning(lcWorkspace) << "No desktop to open an address with"; }
    void activateApp() override { }
};

Workspace *&sharedSlot()
{
    static Workspace *slot = nullptr;
    return slot;
}

}

Workspace &Workspace::shared()
{
    static NoWorkspace none;
    Workspace *workspace = sharedSlot();
    return workspace ? *workspace : none;
}

void Workspace::setShared(Workspace *workspace)
{
    sharedSlot() = workspace;
}
