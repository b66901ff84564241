/*
 * Checks which option values OptionCheck::firstInvalid refuses, using the tools of the service's
 * own catalogue file. The file is read once and its tools are indexed by slug. Each row then names
 * a tool, the values given to it and the option key expected back, where an empty key means that
 * the values pass. The rows therefore depend on the catalogue: a changed range or list of choices
 * there can change their outcome.
 */
#include "optioncheck.h"
#include "testenv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Option values against the stand-in's own catalogue entries: what each tool's
// options allow there is what a run on this computer takes.
class OptionCheckTest : public QObject {
    Q_OBJECT

    QMap<QString, Tool> m_tools;

private Q_SLOTS:
    void initTestCase()
    {
        // The macro has to expand to a string literal with the path of the catalogue. If the file
        // opens but holds no valid JSON, the list below is empty and each row then fails on its
        // missing tool.
        QFile file(QStringLiteral(CATALOGUE_JSON));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The stand-in's file holds the errors of both languages; each tool reads as it is sent.
        const QJsonArray tools
            = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("tools")).toArray();
        for (const QJsonValue &value : tools) {
            const Tool tool = Tool::fromJson(value);
            m_tools.insert(tool.slug, tool);
        }
    }

    void values_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<OptionValues>("values");
        QTest::addColumn<QString>("invalid");
        // The last argument is the key that must be reported. Left out, it is empty and the row
        // expects the values to pass.
        const auto row = [](const char *name, const char *slug, OptionValues values, const char *invalid = "") {
            QTest::newRow(name) << QString::fromLatin1(slug) << values << QString::fromLatin1(invalid);
        };
        const auto k = [](const char *text) {
            return QString::fromUtf8(text);
        };
        row("pages of a choice", "rotate-pdf", { { k("pages"), k("odd") }, { k("angle"), k("270") } });
        row("pages not a choice", "rotate-pdf", { { k("pages"), k("unknown") } }, "pages");
        // Choices are compared with regard to case, so "Odd" isn't taken for "odd".
        row("a choice in another case", "rotate-pdf", { { k("pages"), k("Odd") } }, "pages");
        row("position and format of their lists", "add-page-numbers",
            { { k("position"), k("top-left") }, { k("format"), k("n-of-total") }, { k("startAt"), k("7") } });
        row("position not in its list", "add-page-numbers", { { k("position"), k("middle") } }, "position");
        row("format not in its list", "add-page-numbers", { { k("format"), k("roman") } }, "format");
        row("start in letters", "add-page-numbers", { { k("startAt"), k("abc") } }, "startAt");
        // Together with the next row this fixes the upper end of the range for whole numbers: 24
        // is still allowed and 25 is not.
        row("size within its range", "add-page-numbers", { { k("fontSize"), k("24") } });
        row("size above its range", "add-page-numbers", { { k("fontSize"), k("25") } }, "fontSize");
        row("a size target", "compress-pdf", { { k("kbPerPage"), k("35") }, { k("level"), k("custom") } });
        row("a size target of 0", "compress-pdf", { { k("kbPerPage"), k("0") } }, "kbPerPage");
        row("a size target below 0", "compress-pdf", { { k("kbPerPage"), k("-5") } }, "kbPerPage");
        row("a size target in letters", "compress-pdf", { { k("kbPerPage"), k("abc") } }, "kbPerPage");
        row("an end in seconds", "trim-video", { { k("startSec"), k("1.5") }, { k("endSec"), k("12") } });
        // Qt's conversion from text to double accepts words such as nan and inf, so a successful
        // conversion alone doesn't make a value usable. This row and the next require a finite
        // number.
        row("an end of NaN", "trim-video", { { k("endSec"), k("NaN") } }, "endSec");
        row("an end without bound", "trim-video", { { k("endSec"), k("inf") } }, "endSec");
        // What the check passes is what the run reads: a number the tools would not
        // read as one (they take it as unset) is refused here, naming its field.
        row("a start with a blank before it", "trim-video", { { k("startSec"), k(" 2") }, { k("endSec"), k("4") } },
            "startSec");
        row("an end with a blank after it", "trim-video", { { k("endSec"), k("4 ") } }, "endSec");
        row("an end after a tab", "trim-video", { { k("endSec"), k("\t4") } }, "endSec");
        row("an end with grouped thousands", "trim-video", { { k("endSec"), k("1,000") } }, "endSec");
        row("a size target with a blank", "compress-pdf", { { k("kbPerPage"), k("35 ") } }, "kbPerPage");
        // Not every unusual spelling is refused: 1e1 reads as 10 and passes.
        row("an end with an exponent", "trim-video", { { k("endSec"), k("1e1") } });
        // An empty value counts as unset and passes, although it isn't among the choices. A number
        // such as 0 is a value and is checked, as the kbPerPage rows show.
        row("an option left unset", "rotate-pdf", { { k("pages"), QString() } });
        row("free text and colours", "watermark-pdf",
            { { k("text"), k("anything at all") }, { k("color"), k("#123456") }, { k("diagonal"), k("false") } });
    }
    void values()
    {
        QFETCH(QString, slug);
        QFETCH(OptionValues, values);
        QFETCH(QString, invalid);
        // Without this check a slug missing from the catalogue would yield a default Tool, and the
        // row would test its values against no options.
        QVERIFY2(m_tools.contains(slug), qPrintable(slug));
        const std::optional<QString> found = OptionCheck::firstInvalid(m_tools.value(slug), values);
        // No finding becomes an empty string, to match the empty key of the rows that pass.
        QCOMPARE(found.value_or(QString()), invalid);
    }
};

LUMARO_TEST_MAIN(OptionCheckTest)
#include "optionchecktest.moc"
