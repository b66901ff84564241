/*
 * Turns the bytes of an update feed into a list of items and picks the one worth offering. parse()
 * walks the XML once and hands each item element to readItem(), which consumes it up to its end
 * tag so that the walk goes on at the next sibling. newest() works on the finished list alone and
 * needs no XML. No state is kept between calls.
 */
#include "updatefeed.h"

#include <QXmlStreamReader>

#include <limits>

namespace {

UpdateItem readItem(QXmlStreamReader &xml)
{
    UpdateItem item;
    while (xml.readNextStartElement()) {
        // Names count only together with their namespace: a plain <version> or an lm:title falls
        // through to the skip below.
        const bool ours = xml.namespaceUri() == UpdateFeed::xmlNamespace;
        const bool plain = xml.namespaceUri().isEmpty();
        const auto name = xml.name();
        if (plain && name == QLatin1String("title")) {
            item.title = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (plain && name == QLatin1String("link")) {
            item.link = QUrl(xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed(), QUrl::StrictMode);
        } else if (ours && name == QLatin1String("version")) {
            item.displayVersion = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (ours && name == QLatin1String("build")) {
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            bool ok = false;
            const qint64 build = text.toLongLong(&ok);
            // Text such as "2.1" or "-5" leaves the build unset, and newest() passes over an item
            // without one.
            if (ok && build >= 0)
                item.build = build;
        } else if (ours && name == QLatin1String("channel")) {
            item.channel = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else {
            // Each branch has to consume its element whole, or the next readNextStartElement()
            // would step into its children.
            xml.skipCurrentElement();
        }
    }
    if (item.displayVersion.isEmpty() && item.build)
        item.displayVersion = QString::number(*item.build);
    return item;
}

}

std::optional<QList<UpdateItem>> UpdateFeed::parse(const QByteArray &document)
{
    QXmlStreamReader xml(document);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("rss"))
        return std::nullopt;
    QList<UpdateItem> items;
    bool sawChannel = false;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("channel") || sawChannel) {
            xml.skipCurrentElement();
            continue;
        }
        sawChannel = true;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("item") && xml.namespaceUri().isEmpty())
                items.append(readItem(xml));
            else
                xml.skipCurrentElement();
        }
    }
    // Anything after the root must still be well-formed for the feed to count.
    while (!xml.atEnd())
        xml.readNext();
    // The error check comes last because readNextStartElement() also returns false on malformed
    // XML, which ends the loops early. Items read up to that point are dropped with the document.
    if (xml.hasError() || !sawChannel)
        return std::nullopt;
    return items;
}

qint64 UpdateFeed::buildNumber(const QString &text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        start = 1;
    if (start == text.size())
        return 0;
    // toLongLong() alone would accept surrounding spaces. Here "+210" gives 210, while " 210" and
    // "2.1" give 0.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return 0;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

std::optional<UpdateItem> UpdateFeed::newest(const QList<UpdateItem> &items, const QSet<QString> &allowedChannels,
                                             qint64 currentBuild)
{
    const UpdateItem *best = nullptr;
    for (const UpdateItem &item : items) {
        if (!item.build)
            continue;
        if (!item.channel.isEmpty() && !allowedChannels.contains(item.channel))
            continue;
        // The strict comparison keeps the first of equal builds. With 210, 212 and 212 against
        // build 211 the first 212 wins; against build 212 the result is empty.
        if (!best || *item.build > *best->build)
            best = &item;
    }
    if (!best || *best->build <= currentBuild)
        return std::nullopt;
    return *best;
}
