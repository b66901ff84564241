/*
 * Puts locale variables into the environment of this process and compares
 * SystemLocale::regionCode() with the expected region, or with nullopt where none is named. The
 * table rows run one after another in the same process, so they pass only if a changed environment
 * is noticed between calls. The last test lays an Override over the environment and checks that it
 * ends with its scope.
 */
#include "systemlocale.h"
#include "testenv.h"

// QTest columns hold their values by meta type. The macro has to stand outside any namespace and
// ahead of the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// The position is what ties a variable to its value in a row: entry 3 is LANG, so the fourth text
// of each row goes there. A new variable needs a value at the same place in every row, and no row
// may hold more texts than there are names here.
const char *const localeVariables[] = { "LC_ALL", "LC_NUMERIC", "LC_MESSAGES", "LANG", "LANGUAGE" };
}

// The region sent to the service is the one the user's formatting locale names.
class SystemLocaleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each row as well as after each test, so no value leaks into the next.
    // overrideWinsForItsLifetime relies on it: it sets LANG alone, and a leftover LC_ALL would win
    // over that.
    void cleanup()
    {
        for (const char *variable : localeVariables)
            qunsetenv(variable);
    }

    void regionFromTheFormattingLocale_data()
    {
        // One column per variable, in the order of localeVariables; a null text leaves it unset.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<std::optional<QString>>("region");
        // A default-constructed QString is null, while QStringLiteral("") is empty but not null.
        // The test unsets the variable for the first and sets it to an empty text for the second.
        const QString unset;
        const std::optional<QString> none;
        const auto region = [](const char *code) {
            return std::optional<QString>(QString::fromLatin1(code));
        };
        QTest::newRow("LANG, not the preferred languages")
            << QStringList { unset, unset, unset, QStringLiteral("en_GB.UTF-8"), QStringLiteral("fr:en") }
            << region("GB");
        // LC_ALL decides even though it names no region: the search does not go on to LANG, which
        // would give GB.
        QTest::newRow("C names no region")
            << QStringList { QStringLiteral("C"), unset, unset, QStringLiteral("en_GB.UTF-8"), unset } << none;
        QTest::newRow("POSIX names no region")
            << QStringList { unset, unset, unset, QStringLiteral("POSIX"), unset } << none;
        QTest::newRow("C.UTF-8 names no region")
            << QStringList { unset, unset, unset, QStringLiteral("C.UTF-8"), unset } << none;
        // LANGUAGE holds fr_FR here, yet it must not fill in the region that LANG lacks.
        QTest::newRow("a bare language names no region")
            << QStringList { unset, unset, unset, QStringLiteral("fr"), QStringLiteral("fr_FR") } << none;
        QTest::newRow("a language with a codeset names no region")
            << QStringList { unset, unset, unset, QStringLiteral("fr.UTF-8"), unset } << none;
        QTest::newRow("LC_NUMERIC wins over LANG")
            << QStringList { unset, QStringLiteral("de_DE.UTF-8"), unset, QStringLiteral("en_GB.UTF-8"), unset }
            << region("DE");
        QTest::newRow("LC_ALL wins over both")
            << QStringList { QStringLiteral("fr_CA.UTF-8"), QStringLiteral("de_DE.UTF-8"), unset,
                             QStringLiteral("en_GB.UTF-8"), unset }
            << region("CA");
        QTest::newRow("LC_MESSAGES plays no part")
            << QStringList { unset, unset, QStringLiteral("de_AT.UTF-8"), QStringLiteral("en_IE.UTF-8"), unset }
            << region("IE");
        QTest::newRow("an empty variable counts as unset")
            << QStringList { QStringLiteral(""), unset, unset, QStringLiteral("en_US.UTF-8"), unset } << region("US");
        // The region ends at the modifier as it does at a codeset: de_CH@euro gives CH.
        QTest::newRow("modifier") << QStringList { unset, unset, unset, QStringLiteral("de_CH@euro"), unset }
                                  << region("CH");
        // A region may be three digits instead of two letters, so es_419.UTF-8 gives 419.
        QTest::newRow("numeric region") << QStringList { unset, unset, unset, QStringLiteral("es_419.UTF-8"), unset }
                                        << region("419");
        QTest::newRow("nothing set") << QStringList { unset, unset, unset, unset, QStringLiteral("fr") } << none;
    }
    void regionFromTheFormattingLocale()
    {
        QFETCH(QStringList, values);
        QFETCH(std::optional<QString>, region);
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (values.at(i).isNull())
                qunsetenv(localeVariables[i]);
            else
                qputenv(localeVariables[i], values.at(i).toUtf8());
        }
        QCOMPARE(SystemLocale::regionCode(), region);
    }

    void overrideWinsForItsLifetime()
    {
        qputenv("LANG", "en_GB.UTF-8");
        {
            const SystemLocale::Override locale({ QStringLiteral("fr-FR") }, std::nullopt);
            // Neither GB from LANG nor FR from the override's own language shows through: the
            // nullopt given as its region is the answer.
            QCOMPARE(SystemLocale::regionCode(), std::nullopt);
        }
        QCOMPARE(SystemLocale::regionCode(), std::optional<QString>(QStringLiteral("GB")));
    }
};

LUMARO_TEST_MAIN(SystemLocaleTest)
#include "systemlocaletest.moc"
