#include "urlopener.h"

#include <QDesktopServices>

UrlOpener systemUrlOpener()
{
    return [](const QUrl &url) {
        QDesktopServices::openUrl(url);
    };
}
