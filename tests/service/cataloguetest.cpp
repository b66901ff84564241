/*
 * Reads the tool catalogue once from a local service fixture through the API client, then checks
 * what was read. The first slot sets the network, starts the fixture and stores the list fetched
 * under English; the later slots rely on that list and leave it unchanged. They check the form of
 * the entries, the cases they cover, the exact set of slugs and the French texts. Only the last of
 * them asks the service again, under another locale.
 */
#include "api.h"
#include "appconfig.h"
#include "awaitcoro.h"
#include "filekinds.h"
#include "servicefixture.h"
#include "systemlocale.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QNetworkAccessManager>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

// The stand-in's catalogue, read by the client as the real one would be: it must read
// strictly and cover every case the application distinguishes.
class CatalogueTest : public QObject {
    Q_OBJECT
private:
    QNetworkAccessManager m_network;
    ServiceFixture m_fixture;
    // Filled in initTestCase() while English is in force, so its error texts are the English side
    // of the comparison in frenchTextsAreThere().
    ToolList m_list;

    // Returns a copy of the first match. An unknown slug gives nullopt, so callers check
    // has_value() or the full set of slugs before they use the arrow.
    std::optional<Tool> tool(const QString &slug) const
    {
        for (const Tool &tool : m_list.tools)
            if (tool.slug == slug)
                return tool;
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        API::setNetwork(&m_network);
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        SystemLocale::Override english({ QStringLiteral("en") }, std::nullopt);
        m_list = TestCoro::await(API::tools());
    }

    void countsAndSlugs()
    {
        QCOMPARE(m_list.count, qint64(m_list.tools.size()));
        QSet<QString> slugs;
        for (const Tool &tool : m_list.tools) {
            QVERIFY2(!slugs.contains(tool.slug), qPrintable(tool.slug));
            slugs.insert(tool.slug);
            // A range of 1 to 1 passes, while 0 to 5 and 3 to 2 fail: at least one file, and the
            // limits may not cross.
            QVERIFY2(tool.minFiles >= 1 && tool.minFiles <= tool.maxFiles, qPrintable(tool.slug));
            QVERIFY2(!tool.accept.isEmpty(), qPrintable(tool.slug));
            // An entry is the wildcard or an extension with its dot, in lower case: .jpg passes,
            // jpg and .JPG fail.
            for (const QString &entry : tool.accept)
                QVERIFY2(entry == QLatin1String("*")
                             || (entry.startsWith(QLatin1Char('.')) && entry == entry.toLower()),
                         qPrintable(tool.slug + QLatin1Char(' ') + entry));
        }
    }

    void coversEveryModeAndEstimate()
    {
        QSet<QString> modes, estimates;
        bool editor = false, presetWithCustom = false, presetWithoutCustom = false;
        for (const Tool &tool : m_list.tools) {
            // Any mode other than server and ai counts as local, so the set holds three names at
            // most and each must occur at least once.
            modes.insert(tool.mode == QLatin1String("server") || tool.mode == QLatin1String("ai")
                             ? tool.mode
                             : QStringLiteral("local"));
            editor = editor || tool.editor.value_or(false);
            // Presets are optional, and so is the estimate inside them. A tool with presets sets
            // one of the two flags, so it takes at least two such tools to set both.
            if (tool.presets) {
                if (tool.presets->estimate)
                    estimates.insert(*tool.presets->estimate);
                (tool.presets->custom ? presetWithCustom : presetWithoutCustom) = true;
                // The default must name one of the listed items, or it would select nothing.
                QVERIFY2(tool.presets->item(tool.presets->defaultValue).has_value(), qPrintable(tool.slug));
            }
        }
        QCOMPARE(modes, (QSet<QString> { QStringLiteral("server"), QStringLiteral("ai"), QStringLiteral("local") }));
        QCOMPARE(estimates,
                 (QSet<QString> { QStringLiteral("image"), QStringLiteral("video"), QStringLiteral("audio"),
                                  QStringLiteral("pages"), QStringLiteral("dimensions") }));
        QVERIFY(editor);
        QVERIFY(presetWithCustom);
        QVERIFY(presetWithoutCustom);
    }

    void hasTheToolsTheAppNamesBySlug()
    {
        const QStringList slugs { QStringLiteral("edit-pdf"),       QStringLiteral("compress-video"),
                                  QStringLiteral("mov-to-mp4"),     QStringLiteral("mute-video"),
                                  QStringLiteral("trim-video"),     QStringLiteral("compress-pdf"),
                                  QStringLiteral("compress-image"), QStringLiteral("merge-pdf"),
                                  QStringLiteral("jpg-to-pdf") };
        for (const QString &slug : slugs)
            QVERIFY2(tool(slug).has_value(), qPrintable(slug));
        QVERIFY(tool(QStringLiteral("edit-pdf"))->editor.value_or(false));

        // The quick conversions whose tools run somewhere are offered for a JPG and a PNG together.
        const QList<QUrl> files { QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")),
                                  QUrl::fromLocalFile(QStringLiteral("/tmp/b.png")) };
        const auto lookup = [this](const QString &slug) {
            return tool(slug);
        };
        QStringList offered;
        for (const auto &[target, tool] : convertTargetsFor(files, lookup))
            offered.append(target.id);
        // Order counts, since string lists compare item by item. JPG and PNG both stay because the
        // two files do not share one format; avif, svg, gif and ico drop out because this
        // catalogue has no tools for them.
        QCOMPARE(offered,
                 (QStringList { QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("webp"),
                                QStringLiteral("pdf") }));
    }

    void listsOnlyToolsThatRunSomewhere()
    {
        // The stand-in's own jobs, the local web engine's page, the native video code
        // and the editor: nothing else is offered.
        const QSet<QString> expected {
            QStringLiteral("compress-image"),
            QStringLiteral("resize-image"),
            QStringLiteral("pdf-to-jpg"),
            QStringLiteral("compress-audio"),
            QStringLiteral("video-to-mp3"),
            QStringLiteral("summarize-pdf"),
            QStringLiteral("ask-many-files"),
            QStringLiteral("merge-pdf"),
            QStringLiteral("split-pdf"),
            QStringLiteral("organize-pdf"),
            QStringLiteral("rotate-pdf"),
            QStringLiteral("add-page-numbers"),
            QStringLiteral("watermark-pdf"),
            QStringLiteral("compress-pdf"),
            QStringLiteral("protect-pdf"),
            QStringLiteral("unlock-pdf"),
            QStringLiteral("remove-pdf-metadata"),
            QStringLiteral("jpg-to-pdf"),
            QStringLiteral("png-to-pdf"),
            QStringLiteral("convert-image"),
            QStringLiteral("zip-files"),
            QStringLiteral("unzip-files"),
            QStringLiteral("checksum"),
            QStringLiteral("compress-video"),
            QStringLiteral("mov-to-mp4"),
            QStringLiteral("mute-video"),
            QStringLiteral("trim-video"),
            QStringLiteral("edit-pdf"),
        };
        QSet<QString> slugs;
        for (const Tool &tool : m_list.tools)
            slugs.insert(tool.slug);
        QCOMPARE(slugs, expected);
        // The set hides a repeated slug, the count does not: 28 slugs with one listed twice still
        // make a set of 28, but a count of 29.
        QCOMPARE(m_list.count, qint64(expected.size()));
        QVERIFY(tool(QStringLiteral("summarize-pdf"))->family == QLatin1String("ai"));
    }

    void frenchTextsAreThere()
    {
        int differing = 0;
        for (const Tool &tool : m_list.tools) {
            QVERIFY(!tool.nameFr.isEmpty() && !tool.descFr.isEmpty());
            if (tool.nameFr != tool.name)
                ++differing;
        }
        // Some names may be the same in both languages, so more than half must differ: with 28
        // tools, at least 15.
        QVERIFY(differing > m_list.tools.size() / 2);

        // The error texts come in the language of the request, so a second fetch is needed. Both
        // lists must have the same keys, with at least one text that differs.
        SystemLocale::Override french({ QStringLiteral("fr-FR") }, std::nullopt);
        const ToolList fr = TestCoro::await(API::tools());
        QVERIFY(fr.errors.has_value());
        QVERIFY(m_list.errors.has_value());
        QCOMPARE(fr.errors->keys(), m_list.errors->keys());
        QVERIFY(*fr.errors != *m_list.errors);
    }
};

// Q_OBJECT stands in a .cpp file here, so the moc output is included after the class it describes.
LUMARO_TEST_MAIN(CatalogueTest)
#include "cataloguetest.moc"
