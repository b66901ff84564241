#include "testenv.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

struct Entry {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

QList<Entry> readTs(const QString &path)
{
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    Entry current;
    QString context;
    bool inContext = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("context")) {
            inContext = true;
        } else if (xml.isStartElement() && xml.name() == QLatin1String("name") && inContext) {
            context = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            inContext = false;
            current = Entry {};
            current.context = context;
        } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            current.finished = type.isEmpty();
            // A sentence that counts holds one form per plural; their texts together
            // stand for the translation.
            current.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            entries.append(current);
        }
    }
    return entries;
}

}

// Every sentence the code shows through the translation tables has a French
// translation, and the placeholders of both forms agree.
class TranslationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frenchTableIsCurrent()
    {
        QTemporaryDir dir;
        const QString scanned = dir.filePath(QStringLiteral("scan.ts"));
        QStringList arguments { QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none") };
        for (const QString &folder : QStringLiteral(LUMARO_SOURCE_FOLDERS).split(QLatin1Char(';')))
            arguments.append(folder);
        arguments << QStringLiteral("-ts") << scanned;
        QProcess lupdate;
        lupdate.start(QStringLiteral(LUMARO_LUPDATE), arguments);
        QVERIFY(lupdate.waitForFinished(120000));
        QCOMPARE(lupdate.exitCode(), 0);

        const QList<Entry> used = readTs(scanned);
        QVERIFY2(!used.isEmpty(), "the scan found no sentence at all");
        QHash<QString, Entry> french;
        for (const Entry &entry : readTs(QStringLiteral(LUMARO_FRENCH_TABLE)))
            french.insert(entry.source, entry);

        // The application loads one context (texts.h); a sentence written elsewhere, such
        // as qsTr() in a QML file (whose context is the file's name), is never shown in
        // French even when the table holds it.
        QStringList elsewhere;
        for (const Entry &entry : used) {
            if (entry.context != QLatin1String("Lumaro"))
                elsewhere.append(entry.context + QLatin1String(": ") + entry.source);
        }
        QVERIFY2(elsewhere.isEmpty(),
                 qPrintable(QStringLiteral("outside the Lumaro context: ") + elsewhere.join(QStringLiteral(" | "))));

        QStringList missing;
        for (const Entry &entry : used) {
            const auto it = french.constFind(entry.source);
            if (it == french.constEnd() || !it->finished || it->translation.isEmpty())
                missing.append(entry.source);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("untranslated: ") + missing.join(QStringLiteral(" | "))));
    }

    // French writes its apostrophe as the typographic one everywhere, so that no
    // sentence of a card shows a straight one beside its neighbours' curly ones.
    void frenchApostrophesAreTypographic()
    {
        QStringList straight;
        for (const Entry &entry : readTs(QStringLiteral(LUMARO_FRENCH_TABLE))) {
            if (entry.translation.contains(QLatin1Char('\'')))
                straight.append(entry.translation);
        }
        QVERIFY2(straight.isEmpty(), qPrintable(straight.join(QStringLiteral(" | "))));
    }

    void placeholdersAgree()
    {
        static const QRegularExpression placeholder(QStringLiteral("%(\\d|n)"));
        for (const Entry &entry : readTs(QStringLiteral(LUMARO_FRENCH_TABLE))) {
            QSet<QString> inSource, inTranslation;
            for (auto it = placeholder.globalMatch(entry.source); it.hasNext();)
                inSource.insert(it.next().captured());
            for (auto it = placeholder.globalMatch(entry.translation); it.hasNext();)
                inTranslation.insert(it.next().captured());
            QVERIFY2(inSource == inTranslation, qPrintable(entry.source));
        }
    }
};

LUMARO_TEST_MAIN(TranslationsTest)
#include "translationstest.moc"
