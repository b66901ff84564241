/*
 * Points the loader behind the app's FFmpeg calls at a codec library name that cannot be found,
 * then checks that the work built on it answers with an absence or a plain error. initTestCase()
 * makes a real clip and switches the names; the later tests rely on both, so that an empty answer
 * comes from the missing library and not from a missing file.
 */
#include "apierror.h"
#include "avlib.h"
#include "awaitcoro.h"
#include "estimate.h"
#include "mediafixtures.h"
#include "nativevideo.h"
#include "nativevideotarget.h"
#include "sizeestimator.h"
#include "testenv.h"

#include <QRegularExpression>
#include <QTemporaryDir>

// A machine without FFmpeg: the app goes on without its video work.
class NoMediaTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The fixtures bring their own FFmpeg; the app's loader is sent to libraries
        // that are not there.
        m_clip = m_dir.filePath(QStringLiteral("clip.mp4"));
        Fixtures::ClipSpec spec;
        spec.seconds = 1;
        Fixtures::makeClip(m_clip, spec);
        Av::Names names = Av::defaultNames();
        names.avcodec = "libavcodec.so.0.not-installed";
        Av::useNames(names);
        // QTest has to be told of the warning before the loader first tries and prints it. An
        // announced message that does not come fails the test, so this line also checks that the
        // warning is given.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^FFmpeg could not be loaded")));
        QVERIFY(!NativeVideo::available());
        QVERIFY(Av::loadError().contains("libavcodec.so.0.not-installed"));
    }

    void theVideoToolsAreNotOfferedHere()
    {
        QVERIFY(NativeVideoTarget().slugs().isEmpty());
        // The set itself stays what it is: it names the tools, wherever they run.
        QCOMPARE(NativeVideo::slugs().size(), 4);
    }

    void estimatesAreAbsent()
    {
        EstimateCache cache;
        const QUrl clip = QUrl::fromLocalFile(m_clip);
        QCOMPARE(Estimate::probe(clip, cache), std::nullopt);
        QCOMPARE(Estimate::outputBytes(QStringLiteral("video"), clip, {}, cache), std::nullopt);
        // One set of options was asked about, so one empty answer comes back: the list keeps its
        // length even when nothing can be read.
        QCOMPARE(Estimate::dimensionTexts(clip, { {} }), QList<std::optional<QString>>(1));

        Tool tool;
        tool.slug = QStringLiteral("compress-video");
        ToolPresets presets;
        presets.key = QStringLiteral("level");
        presets.estimate = QStringLiteral("video");
        ToolPresets::Item item;
        item.id = QStringLiteral("medium");
        presets.items = { item };
        tool.presets = presets;
        SizeEstimator estimator;
        estimator.update(tool, { clip }, {});
        QTRY_VERIFY_WITH_TIMEOUT(!estimator.working(), 30000);
        QVERIFY(estimator.figures().isEmpty());
    }

    void aRunAskedOfItFailsPlainly()
    {
        bool failed = false;
        try {
            TestCoro::await(NativeVideo::run(QStringLiteral("mute-video"), { QUrl::fromLocalFile(m_clip) }, {}, {}));
        } catch (const APIError &error) {
            failed = error.kind() == APIError::Kind::failed;
        }
        QVERIFY(failed);
    }
};

LUMARO_TEST_MAIN(NoMediaTest)
#include "nomediatest.moc"
