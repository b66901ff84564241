/*
 * Answers an app's questions about its own updates and serves the few web pages it links to.
 * answer() matches the path and hands over to version(), which picks the newest release for one
 * edition and channel, or to appcast(), which lists the edition's releases as an RSS feed. Both
 * read m_releases, so setReleases() changes them together, while the web pages come from a fixed
 * table. Download links are built from the caller's base address and lead to pages in that table.
 */
#include "updates.h"

#include <QXmlStreamWriter>

namespace {

using Answer = DevService::Answer;

// Feed readers match elements by this URI and not by the "lm" prefix, so changing it hides the
// version, build and channel from them.
const QString feedNamespace = QStringLiteral("urn:lumaro:appcast");

// The edition a request names: "pdf", or "mac" when it names none; anything else is
// refused, so that a client that spells it wrong finds out.
std::optional<QString> editionOf(const DevService::Request &request)
{
    if (!request.query.hasQueryItem(QStringLiteral("app")))
        return QStringLiteral("mac");
    const QString app = request.query.queryItemValue(QStringLiteral("app"));
    if (app == QLatin1String("pdf") || app == QLatin1String("mac"))
        return app;
    return std::nullopt;
}

// Replaces only the path, so the scheme, host and port stay those of the base.
QUrl pageOf(const QUrl &base, const QString &path)
{
    QUrl url = base;
    url.setPath(path);
    return url;
}

// Each of the four possible results must have an entry in pages(), or the download links lead to a
// route that is not answered here.
QString downloadPath(const QString &edition, bool french)
{
    const QString page = edition == QLatin1String("pdf") ? QStringLiteral("/app/pdf") : QStringLiteral("/app/mac");
    return french ? QStringLiteral("/fr") + page : page;
}

// The trailing space is part of the result: callers append a version or a word directly.
QString titlePrefix(const QString &edition)
{
    return edition == QLatin1String("pdf") ? QStringLiteral("LumaroPDF ") : QStringLiteral("Lumaro ");
}

// The title and text are UTF-8 and unescaped; pageAnswer() decodes and escapes them.
struct Page {
    QString path;
    const char *title;
    const char *text;
};

// The list is built on the first call and kept, so references to its entries stay valid.
const QList<Page> &pages()
{
    static const QList<Page> list {
        { QStringLiteral("/app/mac"), "Download Lumaro", "The newest version of Lumaro for your computer." },
        { QStringLiteral("/app/pdf"), "Download LumaroPDF", "The newest version of LumaroPDF for your computer." },
        { QStringLiteral("/support"), "Lumaro Help", "Answers to common questions about Lumaro." },
        { QStringLiteral("/contact"), "Contact Support", "Write to us and we will answer within a day." },
        { QStringLiteral("/fr/app/mac"), "Télécharger Lumaro", "La dernière version de Lumaro pour votre ordinateur." },
        { QStringLiteral("/fr/app/pdf"), "Télécharger LumaroPDF",
          "La dernière version de LumaroPDF pour votre ordinateur." },
        { QStringLiteral("/fr/support"), "Aide de Lumaro", "Les réponses aux questions fréquentes sur Lumaro." },
        { QStringLiteral("/fr/contact"), "Contacter l’assistance", "Écrivez-nous, nous répondons sous un jour." },
    };
    return list;
}

Answer pageAnswer(const Page &page)
{
    const QByteArray title = QString::fromUtf8(page.title).toHtmlEscaped().toUtf8();
    const QByteArray text = QString::fromUtf8(page.text).toHtmlEscaped().toUtf8();
    return Answer::html(200,
                        "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>" + title
                            + "</title></head><body><h1>" + title + "</h1><p>" + text + "</p></body></html>\n");
}

}

// With these builds a stable caller is offered 200 and a beta caller 210, in either edition.
QList<DevUpdates::Release> DevUpdates::defaultReleases()
{
    return {
        { QStringLiteral("mac"), QStringLiteral("2.0"), 200, {} },
        { QStringLiteral("mac"), QStringLiteral("2.1 beta"), 210, QStringLiteral("beta") },
        { QStringLiteral("pdf"), QStringLiteral("2.0"), 200, {} },
        { QStringLiteral("pdf"), QStringLiteral("2.1 beta"), 210, QStringLiteral("beta") },
    };
}

std::optional<DevService::Answer> DevUpdates::answer(const DevService::Request &request, qint64 minimumBuild,
                                                     const QUrl &base) const
{
    if (request.path == QLatin1String("/api/app/version")) {
        if (request.method != "GET")
            return Answer::error(405, QStringLiteral("methodNotAllowed"));
        return version(request, minimumBuild, base);
    }
    if (request.path == QLatin1String("/api/app/appcast")) {
        if (request.method != "GET")
            return Answer::error(405, QStringLiteral("methodNotAllowed"));
        return appcast(request, base);
    }
    // Other methods are passed on as not handled, even for a path in the table, unlike the two API
    // routes, which answer them with 405.
    if (request.method != "GET")
        return std::nullopt;
    for (const Page &page : pages()) {
        if (request.path == page.path)
            return pageAnswer(page);
    }
    return std::nullopt;
}

DevService::Answer DevUpdates::version(const DevService::Request &request, qint64 minimumBuild, const QUrl &base) const
{
    const std::optional<QString> edition = editionOf(request);
    if (!edition)
        return Answer::error(400, QStringLiteral("badRequest"), QStringLiteral("Unknown app."));
    // The channel has no default, unlike the edition: leaving it out gives a 400.
    const QString channel = request.query.queryItemValue(QStringLiteral("channel"));
    if (channel != QLatin1String("stable") && channel != QLatin1String("beta"))
        return Answer::error(400, QStringLiteral("badRequest"), QStringLiteral("Unknown channel."));

    // Points into m_releases, which this const method does not change, so it stays valid until the
    // body is built. It stays null when no release fits.
    const Release *latest = nullptr;
    for (const Release &release : m_releases) {
        // A release without a channel is offered to everyone, one with a channel only to callers
        // on it. Beta callers thus get a stable release when its build is higher: with stable 220
        // and beta 210, both channels receive 220.
        if (release.app != *edition || (!release.channel.isEmpty() && release.channel != channel))
            continue;
        // Compares build numbers, not version texts. Of two equal builds the one earlier in the
        // list wins.
        if (!latest || release.build > latest->build)
            latest = &release;
    }

    // A build that is not a whole number counts as the oldest build.
    const qint64 build = request.header("X-App-Build").trimmed().toLongLong();
    // With a minimum of 205, build 200 must update and build 205 need not. A header that does not
    // parse, such as "2.0", reads as 0 and so must update whenever a minimum is set; a minimum of
    // 0 turns the demand off.
    QJsonObject body {
        { QStringLiteral("required"), minimumBuild > 0 && build < minimumBuild },
        { QStringLiteral("download"), pageOf(base, downloadPath(*edition, false)).toString() },
        { QStringLiteral("app"), *edition },
    };
    if (latest) {
        body.insert(
            QStringLiteral("latest"),
            QJsonObject { { QStringLiteral("version"), latest->version }, { QStringLiteral("build"), latest->build } });
    } else {
        // An explicit null keeps the key in the answer when there is nothing to offer.
        body.insert(QStringLiteral("latest"), QJsonValue::Null);
    }
    return Answer::json(200, body);
}

DevService::Answer DevUpdates::appcast(const DevService::Request &request, const QUrl &base) const
{
    const std::optional<QString> edition = editionOf(request);
    if (!edition)
        return Answer::error(400, QStringLiteral("badRequest"), QStringLiteral("Unknown app."));
    // Any other language, or none, gives the English links rather than an error.
    const bool french = request.query.queryItemValue(QStringLiteral("lang")) == QLatin1String("fr");

    QByteArray feed;
    QXmlStreamWriter xml(&feed);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // Written before the first element opens, the declaration lands on the root "rss" element and
    // covers all items below it.
    xml.writeNamespace(feedNamespace, QStringLiteral("lm"));
    xml.writeStartElement(QStringLiteral("rss"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("channel"));
    xml.writeTextElement(QStringLiteral("title"), titlePrefix(*edition) + QStringLiteral("updates"));
    xml.writeTextElement(QStringLiteral("link"), pageOf(base, downloadPath(*edition, french)).toString());
    // Items of all channels are listed in the order of m_releases, without sorting or choosing the
    // newest, so that is left to the reader of the feed.
    for (const Release &release : m_releases) {
        if (release.app != *edition)
            continue;
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeTextElement(QStringLiteral("title"), titlePrefix(*edition) + release.version);
        xml.writeTextElement(QStringLiteral("link"), pageOf(base, downloadPath(*edition, french)).toString());
        xml.writeTextElement(feedNamespace, QStringLiteral("version"), release.version);
        xml.writeTextElement(feedNamespace, QStringLiteral("build"), QString::number(release.build));
        // Stable items have no channel element at all, so a reader must take its absence as
        // stable.
        if (!release.channel.isEmpty())
            xml.writeTextElement(feedNamespace, QStringLiteral("channel"), release.channel);
        xml.writeEndElement();
    }
    // Closes "channel" and then "rss"; each item was closed inside the loop.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return { 200, { { "Content-Type", "application/rss+xml; charset=utf-8" } }, feed };
}
