/*
 * Wraps the shared ExternalOpener, fetched anew on each call, as a UrlOpener.
 */
#include "urlopener.h"

#include "externalopener.h"

UrlOpener systemUrlOpener()
{
    return [](const QUrl &url) {
        ExternalOpener::shared().openURL(url);
    };
}
