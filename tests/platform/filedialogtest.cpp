/*
 * Tests the file chooser at two levels: the filter text and dialog settings are compared directly,
 * while the choosing tests run a real modal dialog. Since choose() blocks until its dialog closes,
 * those tests first queue an answer with whenShown(), which the dialog's own event loop then runs.
 * The temporary directory is shared by the tests, so each uses file names of its own.
 */
#include "filedialog.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// The file dialog as the open panel uses it: files only, one or several, filtered by
// a tool's suffixes in both letter cases.
class FileDialogTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Returns the full path, or an empty string if the file cannot be created. The file is closed
    // as the function returns, so it is complete on disk before a dialog looks for it.
    QString makeFile(const QString &name)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("x");
        return file.fileName();
    }

    // Answers the next dialog as a user would, once it is on screen.
    void whenShown(std::function<void(QFileDialog &)> answer)
    {
        // Must be queued before choose() is called. If the timer fires before the dialog is the
        // active modal widget, the function queues itself again; with this as the context, a
        // pending call is dropped when the test object goes away.
        QTimer::singleShot(0, this, [this, answer = std::move(answer)] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                whenShown(answer);
                return;
            }
            answer(*dialog);
        });
    }

private Q_SLOTS:
    void nameFilters_data()
    {
        QTest::addColumn<QStringList>("accept");
        QTest::addColumn<QStringList>("filters");

        QTest::newRow("one suffix") << QStringList { ".pdf" } << QStringList { "Supported files (*.pdf *.PDF)" };
        QTest::newRow("several suffixes") << QStringList { ".jpg", ".jpeg", ".png" }
                                          << QStringList { "Supported files (*.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)" };
        // The lower-case form comes first whatever the case of the entry.
        QTest::newRow("stored in upper case")
            << QStringList { ".HEIC" } << QStringList { "Supported files (*.heic *.HEIC)" };
        // Both entries give the same pair of patterns, which is listed once.
        QTest::newRow("same suffix twice")
            << QStringList { ".pdf", ".PDF" } << QStringList { "Supported files (*.pdf *.PDF)" };
        QTest::newRow("double suffix") << QStringList { ".tar.gz" }
                                       << QStringList { "Supported files (*.tar.gz *.TAR.GZ)" };
        QTest::newRow("any file") << QStringList { "*" } << QStringList {};
        // One "*" lifts the filter for the whole list, since any file is then acceptable.
        QTest::newRow("any file among others") << QStringList { ".pdf", "*" } << QStringList {};
        QTest::newRow("nothing listed") << QStringList {} << QStringList {};
        // Spaces and semicolons separate patterns in a Qt name filter and a parenthesis ends the
        // list, so such entries would break the filter or widen it. They are skipped and the
        // usable suffix stays.
        QTest::newRow("entries that are no pattern")
            << QStringList { ".pdf", "", ".a b", ".x)", ".y;z", ".*", ".[ab]", "../x" }
            << QStringList { "Supported files (*.pdf *.PDF)" };
        // With no usable entry left the result is an empty list, the same as for any file.
        QTest::newRow("only entries that are no pattern") << QStringList { "", ".a b" } << QStringList {};
    }

    void nameFilters()
    {
        QFETCH(QStringList, accept);
        QFETCH(QStringList, filters);

        QCOMPARE(FileChooser::nameFilters(accept), filters);
    }

    // The dialog shows files of either case: the filter is what the widget applies.
    void filterMatchesBothCases()
    {
        QFileDialog dialog;
        SystemFileChooser::configure(dialog, { .multiple = true, .accept = { ".pdf" } });
        QCOMPARE(dialog.nameFilters(), FileChooser::nameFilters({ ".pdf" }));
    }

    void configure_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<int>("mode");

        QTest::newRow("several files") << true << int(QFileDialog::ExistingFiles);
        QTest::newRow("one file") << false << int(QFileDialog::ExistingFile);
    }

    void configure()
    {
        QFETCH(bool, multiple);
        QFETCH(int, mode);
        QFileDialog dialog;

        SystemFileChooser::configure(dialog, { .multiple = multiple, .accept = {} });

        QCOMPARE(int(dialog.fileMode()), mode);
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose Files"));
    }

    void choosesAFile()
    {
        // The upper-case suffix checks that a file like this can be chosen when the tool lists
        // only ".pdf".
        const QString pdf = makeFile(QStringLiteral("Report.PDF"));
        whenShown([pdf](QFileDialog &dialog) {
            dialog.selectFile(pdf);
            // QFileDialog declares its own accept() as protected. Calling it through QDialog,
            // where it is public, still reaches the file dialog's version because the function is
            // virtual.
            static_cast<QDialog &>(dialog).accept();
        });

        const QList<QUrl> chosen = SystemFileChooser().choose({ .multiple = false, .accept = { ".pdf" } });

        QCOMPARE(chosen, QList<QUrl> { QUrl::fromLocalFile(pdf) });
    }

    void choosesSeveralFilesInOrder()
    {
        const QString first = makeFile(QStringLiteral("b.png"));
        const QString second = makeFile(QStringLiteral("a.png"));
        whenShown([this](QFileDialog &dialog) {
            // The names on the next line are relative, so the directory has to be set first.
            dialog.setDirectory(m_dir.path());
            // Several names are given as one text, each in quotes, as a user would type them. With
            // b before a, a result sorted by name would fail the comparison below.
            dialog.selectFile(QStringLiteral("\"b.png\" \"a.png\""));
            static_cast<QDialog &>(dialog).accept();
        });

        const QList<QUrl> chosen = SystemFileChooser().choose({ .multiple = true, .accept = {} });

        QCOMPARE(chosen, (QList<QUrl> { QUrl::fromLocalFile(first), QUrl::fromLocalFile(second) }));
    }

    // Accepting on a folder opens it instead of choosing it.
    void folderIsNeverChosen()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Folder")));
        const QString folder = m_dir.filePath(QStringLiteral("Folder"));
        // Captured by reference, which works because choose() does not return before the answer
        // has run.
        bool stillOpen = false;
        whenShown([&stillOpen, folder](QFileDialog &dialog) {
            dialog.setDirectory(QFileInfo(folder).path());
            dialog.selectFile(QStringLiteral("Folder"));
            static_cast<QDialog &>(dialog).accept();
            // Read before reject(), which closes the dialog in any case and lets choose() return.
            stillOpen = dialog.isVisible();
            dialog.reject();
        });

        const QList<QUrl> chosen = SystemFileChooser().choose({ .multiple = true, .accept = {} });

        QVERIFY(stillOpen);
        QCOMPARE(chosen, QList<QUrl> {});
    }

    void cancelChoosesNothing()
    {
        makeFile(QStringLiteral("c.pdf"));
        whenShown([](QFileDialog &dialog) { dialog.reject(); });

        QCOMPARE(SystemFileChooser().choose({}), QList<QUrl> {});
    }
};

// The dialogs are widgets, and widgets need a QApplication.
LUMARO_TEST_MAIN_ON(QApplication, FileDialogTest)
#include "filedialogtest.moc"
