#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// One release offered by the update feed.
struct UpdateItem {
    QString title;
    QString displayVersion;
    std::optional<qint64> build; // nothing when the item carries no readable build
    QString channel; // empty for the default channel, which every check reads
    QUrl link; // the release's web page, as the feed gives it (not yet checked)

    bool operator==(const UpdateItem &) const = default;
};

// The update feed is RSS 2.0 with a few elements of our own namespace in each item:
//
//     <rss version="2.0" xmlns:lm="urn:lumaro:appcast">
//       <channel>
//         <item>
//           <title>Lumaro 2.1</title>
//           <link>https://…/app/mac</link>
//           <lm:version>2.1</lm:version>      the display version
//           <lm:build>210</lm:build>          compared with this build
//           <lm:channel>beta</lm:channel>     absent for the default channel
//         </item>
//       </channel>
//     </rss>
namespace UpdateFeed {

inline const QString xmlNamespace = QStringLiteral("urn:lumaro:appcast");

// The feed's items in document order; nothing when the document is not a readable
// RSS feed.
std::optional<QList<UpdateItem>> parse(const QByteArray &document);

// A build number written as text: an optional sign, then decimal digits only.
// Anything else, or a number too large for 64 bits, counts as 0.
qint64 buildNumber(const QString &text);

// The reader's own choice: the item with the highest build among those in the default
// channel or an allowed one, when that build is above `currentBuild`.
std::optional<UpdateItem> newest(const QList<UpdateItem> &items, const QSet<QString> &allowedChannels,
                                 qint64 currentBuild);

}
