/*
 * Compares choiceLabel() and percentText() with exact strings, one table for each. The label rows
 * separate three outcomes: a value that is a known word as a whole goes to capitals, other values
 * get blanks for hyphens and underscores, and then just the first character is raised. The
 * percentage rows centre on fractions that binary floating point cannot hold exactly, and on input
 * outside 0 to 1.
 */
#include "valuetexts.h"
#include "testenv.h"

#include <QTest>

#include <limits>

// The labels of catalogue values without a label of their own, and the one way a
// progress fraction is written as a percentage.
class ValueTextsTest : public QObject {
    Q_OBJECT

private slots:
    void choiceLabels_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");

        QTest::newRow("known word") << "pdf"
                                    << "PDF";
        QTest::newRow("known word in mixed case") << "Mp4"
                                                  << "MP4";
        QTest::newRow("known word with a digit first") << "7z"
                                                       << "7Z";
        // "pdf" is a known word by itself, but inside a longer value it stays in lower case: only
        // the whole value is looked up.
        QTest::newRow("several words, only the first letter raised") << "jpg-to-pdf"
                                                                     << "Jpg to pdf";
        QTest::newRow("letter and digits") << "h264"
                                           << "H264";
        QTest::newRow("letter and one digit") << "x2"
                                              << "X2";
        QTest::newRow("digits first") << "4k"
                                      << "4k";
        QTest::newRow("upper-case letter and digits stay") << "H264"
                                                           << "H264";
        QTest::newRow("two letters and digits") << "av1x2"
                                                << "Av1x2";
        QTest::newRow("underscores") << "high_quality"
                                     << "High quality";
        QTest::newRow("hyphen and underscore together") << "hd_ready-1"
                                                        << "Hd ready 1";
        QTest::newRow("known word after the blanks") << "h_d"
                                                     << "H d";
        // The lookup sees the value before the hyphens become blanks, so "-pdf-" is not taken for
        // "pdf". The blanks are not trimmed, and since the first character is then a blank, no
        // letter is raised.
        QTest::newRow("hyphens making a known word") << "-pdf-"
                                                     << " pdf ";
        QTest::newRow("plain word") << "medium"
                                    << "Medium";
        QTest::newRow("rest unchanged") << "lowQuality"
                                        << "LowQuality";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("accented initial") << "écran"
                                          << "Écran";
        // Raising one character can yield two, so the label may be longer than the value and the
        // initial cannot simply be overwritten in place.
        QTest::newRow("initial that grows when raised") << "ßpot"
                                                        << "SSpot";
        // This letter takes two QChars in UTF-16. Raising the first QChar alone would change
        // nothing; the pair has to be raised together.
        QTest::newRow("initial outside the basic plane")
            << QString::fromUtf8("\U00010428x") << QString::fromUtf8("\U00010400x");
        QTest::newRow("non-ASCII digits are no codec name")
            << QString::fromUtf8("h\u0663") << QString::fromUtf8("H\u0663");
    }

    void choiceLabels()
    {
        QFETCH(QString, value);
        QFETCH(QString, label);
        QCOMPARE(choiceLabel(value), label);
    }

    void percents_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");

        QTest::newRow("nothing") << 0.0 << "0%";
        // 0.29 * 100 comes out just under 29 in a double, so plain truncation would print 28%. The
        // same happens to 0.57, and to 0.7 + 0.1 below.
        QTest::newRow("0.29 is not 28") << 0.29 << "29%";
        QTest::newRow("0.57 is not 56") << 0.57 << "57%";
        QTest::newRow("a server run at 10% of its work") << 0.5 + 0.5 * 0.1 << "55%";
        QTest::newRow("a sum that lands below its decimal") << 0.7 + 0.1 << "80%";
        // Any allowance for rounding error has to stay tiny: 99.9 must still give 99, and 12.99 in
        // the next row must give 12. That way 100% never appears before the work is done.
        QTest::newRow("cut, not rounded") << 0.999 << "99%";
        QTest::newRow("just below a whole percent") << 0.1299 << "12%";
        QTest::newRow("all") << 1.0 << "100%";
        QTest::newRow("above all") << 1.5 << "100%";
        QTest::newRow("below nothing") << -0.2 << "0%";
        // NaN compares false with every bound, so clamping by comparison may let it through, and
        // converting it to an integer is undefined. It has to come out as 0%.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0%";
    }

    void percents()
    {
        QFETCH(double, fraction);
        QFETCH(QString, text);
        QCOMPARE(percentText(fraction), text);
    }
};

LUMARO_TEST_MAIN(ValueTextsTest)
#include "valuetextstest.moc"
