#include "palette.h"
#include "appconfig.h"
#include "desktopappearance.h"
#include "testenv.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>

namespace {

// The desktop portal's settings, as much of it as the appearance reads.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakePortal(QDBusConnection bus)
        : m_bus(bus)
    {
    }

    uint scheme = 0;

    void change(uint value)
    {
        scheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(value));
        m_bus.send(signal);
    }

public slots:
    // The portal answers a variant holding the value's variant.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
        return QDBusVariant(QVariant(QString()));
    }

private:
    QDBusConnection m_bus;
};

QString hex(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper();
}

AppConfig configWithScheme(const QVariant &scheme)
{
    QVariantMap info;
    if (scheme.isValid())
        info.insert(QStringLiteral("LMURLScheme"), scheme);
    return AppConfig(info, QUrl(QStringLiteral("https://lumaro.example")));
}

}

class PaletteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_portalBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")));
        QVERIFY2(m_portalBus->isConnected(), "the tests need a session bus (dbus-run-session)");
        m_portal = std::make_unique<FakePortal>(*m_portalBus);
        QVERIFY(m_portalBus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal.get(),
                                            QDBusConnection::ExportAllSlots));
        QVERIFY(m_portalBus->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void cleanupTestCase()
    {
        m_portalBus->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    void lightValues_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::newRow("brand") << "brand"
                               << "#1A5CFF"
                               << "#1A5CFF";
        QTest::newRow("brandDeep") << "brandDeep"
                                   << "#0F47D6"
                                   << "#0F47D6";
        QTest::newRow("success") << "success"
                                 << "#12A150"
                                 << "#12A150";
        QTest::newRow("brandTint") << "brandTint"
                                   << "#EEF3FF"
                                   << "#1A2547";
        QTest::newRow("ink") << "ink"
                             << "#0B0B0B"
                             << "#F3F4F6";
        QTest::newRow("inkSecondary") << "inkSecondary"
                                      << "#4A4F5C"
                                      << "#C2C6D0";
        QTest::newRow("inkTertiary") << "inkTertiary"
                                     << "#6B7180"
                                     << "#9AA1AE";
        QTest::newRow("inkFaint") << "inkFaint"
                                  << "#8A90A0"
                                  << "#7D8492";
        QTest::newRow("stroke") << "stroke"
                                << "#E6E9EF"
                                << "#2E3138";
        QTest::newRow("fill") << "fill"
                              << "#EEF0F4"
                              << "#25282E";
        QTest::newRow("fillLight") << "fillLight"
                                   << "#F1F3F7"
                                   << "#26282E";
        QTest::newRow("page") << "page"
                              << "#F6F7FA"
                              << "#0F1012";
        QTest::newRow("card") << "card"
                              << "#FFFFFF"
                              << "#1B1D21";
    }

    void lightValues()
    {
        QFETCH(QString, role);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        Colors colors;
        QCOMPARE(hex(colors.property(role.toLatin1()).value<QColor>()), light);
        colors.setDark(true);
        QCOMPARE(hex(colors.property(role.toLatin1()).value<QColor>()), dark);
    }

    void familyColors_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::newRow("pdf") << "pdf"
                             << "#E5322D"
                             << "#E5322D";
        QTest::newRow("word") << "word"
                              << "#2B5BD7"
                              << "#2B5BD7";
        QTest::newRow("image") << "image"
                               << "#1F9D55"
                               << "#1F9D55";
        QTest::newRow("ai") << "ai"
                            << "#0E7490"
                            << "#0E7490";
        QTest::newRow("archive") << "archive"
                                 << "#475569"
                                 << "#475569";
        QTest::newRow("sign is two-valued") << "sign"
                                            << "#0B0B0B"
                                            << "#3A3D44";
        QTest::newRow("video") << "video"
                               << "#7C3AED"
                               << "#7C3AED";
        QTest::newRow("audio") << "audio"
                               << "#D97706"
                               << "#D97706";
        QTest::newRow("upper case is no family") << "PDF"
                                                 << "#475569"
                                                 << "#475569";
        QTest::newRow("empty") << ""
                               << "#475569"
                               << "#475569";
    }

    void familyColors()
    {
        QFETCH(QString, family);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        QCOMPARE(hex(Palette::familyColors(family)), light);
        QCOMPARE(hex(Palette::familyColors(family, true)), dark);
    }

    void edition_data()
    {
        QTest::addColumn<QVariant>("scheme");
        QTest::addColumn<bool>("follows");
        QTest::newRow("PDF edition") << QVariant(QStringLiteral("lumaropdf")) << true;
        QTest::newRow("full edition") << QVariant(QStringLiteral("lumaro")) << false;
        QTest::newRow("no scheme") << QVariant() << false;
        QTest::newRow("upper case") << QVariant(QStringLiteral("LUMAROPDF")) << false;
        QTest::newRow("a number") << QVariant(7) << false;
    }

    void edition()
    {
        QFETCH(QVariant, scheme);
        QFETCH(bool, follows);
        const AppConfig config = configWithScheme(scheme);
        AppConfig::setShared(&config);
        QCOMPARE(Palette::colorsFollowAppearance(), follows);
    }

    // The PDF edition's desktop colours follow the portal; the main window's stay light.
    void pdfEditionFollowsThePortal()
    {
        const AppConfig config = configWithScheme(QStringLiteral("lumaropdf"));
        AppConfig::setShared(&config);
        m_portal->scheme = 1;
        DesktopAppearance appearance;
        QTRY_VERIFY(appearance.dark());
        Color color(&appearance);
        QVERIFY(color.followsAppearance());
        QCOMPARE(hex(color.desktop()->ink()), QStringLiteral("#F3F4F6"));
        QCOMPARE(hex(color.desktop()->card()), QStringLiteral("#1B1D21"));
        QCOMPARE(hex(color.desktop()->brand()), QStringLiteral("#1A5CFF"));
        QCOMPARE(hex(color.desktop()->fromHex(0x0B7A43, 0x6FDC9C)), QStringLiteral("#6FDC9C"));
        QCOMPARE(hex(color.ink()), QStringLiteral("#0B0B0B"));
        QCOMPARE(hex(color.page()), QStringLiteral("#F6F7FA"));

        QSignalSpy changed(color.desktop(), &Colors::darkChanged);
        m_portal->change(0);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(hex(color.desktop()->ink()), QStringLiteral("#0B0B0B"));
        m_portal->change(1);
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(hex(color.desktop()->ink()), QStringLiteral("#F3F4F6"));
        // Another setting of the portal changes nothing: had the accent colour counted,
        // the three signals below would give three changes, not one.
        m_portal->change(0);
        QTRY_COMPARE(changed.size(), 3);
        QDBusMessage other = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                        QStringLiteral("org.freedesktop.portal.Settings"),
                                                        QStringLiteral("SettingChanged"));
        other << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("accent-color")
              << QVariant::fromValue(QDBusVariant(1u));
        m_portalBus->send(other);
        m_portal->change(0);
        m_portal->change(1);
        QTRY_COMPARE(changed.size(), 4);
        QTest::qWait(50);
        QCOMPARE(changed.size(), 4);
        QVERIFY(color.desktop()->dark());
    }

    void fullEditionIgnoresADarkDesktop()
    {
        const AppConfig config = configWithScheme(QStringLiteral("lumaro"));
        AppConfig::setShared(&config);
        m_portal->scheme = 1;
        DesktopAppearance appearance;
        QTRY_VERIFY(appearance.dark());
        Color color(&appearance);
        QVERIFY(!color.followsAppearance());
        QVERIFY(!color.desktop()->dark());
        QCOMPARE(hex(color.desktop()->page()), QStringLiteral("#F6F7FA"));
    }

    void noPortalStaysLight()
    {
        DesktopAppearance appearance(QDBusConnection(QStringLiteral("not connected")));
        QTest::qWait(50);
        QVERIFY(!appearance.dark());
    }

private:
    std::unique_ptr<QDBusConnection> m_portalBus;
    std::unique_ptr<FakePortal> m_portal;
};

LUMARO_GUI_TEST_MAIN(PaletteTest)
#include "palettetest.moc"
