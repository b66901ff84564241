#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The rules an editor window follows, apart from any web view: where a navigation may
// go, what leaves for the desktop, how a download is named, what of a token reaches a
// page, and how much a hand-over may carry.
namespace EditorPolicy {

// Files handed to an editor page in one go, in bytes, all files together.
constexpr qint64 handOverLimit = 80'000'000;

enum class Navigation { Allow, Cancel, OpenOutside };

// `other` marks a navigation that no link, form or history step started (a redirect or
// a load by the application), which may move to another path of the page's host.
Navigation navigation(const QUrl &url, bool mainFrame, bool other, const QUrl &page);

enum class Popup { Ignore, LoadHere, OpenOutside };

Popup popup(const QUrl &url, const QUrl &page);

// Only web and mail addresses go to the desktop; anything else could start a program.
bool isOpenableOutside(const QUrl &url);

// Both on the web and on the same scheme, host and port; a blob:, data: or about:
// document never counts, whatever origin it inherits.
bool isSameOrigin(const QUrl &url, const QUrl &page);

// The page's origin as a page's script spells it ("http://127.0.0.1:8080").
QString originText(const QUrl &page);

// The characters of a token that may stand inside a quoted script literal: letters,
// digits, "_", "-" and ".".
QString filteredToken(const std::optional<QString> &token);

// A download's suggested name made safe to save: its last component only, made a file
// name as every saved file is (`FileNames::clean`); "download" when nothing is left.
QString safeDownloadName(const QString &suggested);

// The first of "name", "stem 2.ext", "stem 3.ext", ... in the folder for which `taken`
// is false, each within the folder's file-name limit (`FileNames::freePath`).
QString uniqueDownloadPath(const QString &folder, const QString &name,
                           const std::function<bool(const QString &)> &taken);

enum class HandOver { Nothing, TooLarge, Send };

HandOver handOver(qint64 totalBytes);

}
