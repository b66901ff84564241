#pragma once

#include <QUrl>

#include <functional>

// Hands a web address to the user's browser. The shell's classes take one, so that
// tests see what would have been opened instead of starting a browser.
using UrlOpener = std::function<void(const QUrl &url)>;

// The application's shared ExternalOpener, which hands on only web and mail addresses.
UrlOpener systemUrlOpener();
