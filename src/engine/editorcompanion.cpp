/*
 * Finds the program of the PDF edition and starts it detached. The search reads installed desktop
 * entries first, checks that the program each one names is an executable file, and falls back to
 * the application's own folder. An entry that fails at either step only moves the search on.
 */
#include "editorcompanion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

std::optional<QString> executable(const QString &program)
{
    // A bare name is looked up in PATH; an absolute path is taken as it stands.
    const QString path = QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isExecutable())
        return std::nullopt;
    return info.absoluteFilePath();
}

}

namespace EditorCompanion {

std::optional<QString> programOfDesktopEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as desktop actions, may have Exec lines of their own; these must
            // not count.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec")))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The prefix test also lets longer keys through, so the whole key is compared, with spaces
        // before "=" allowed.
        if (equals < 0 || line.left(equals).trimmed() != QLatin1String("Exec"))
            continue;
        // Quotes are honoured: "/opt/my app/run" %F in an entry gives /opt/my app/run.
        const QStringList words = QProcess::splitCommand(line.mid(equals + 1).trimmed());
        if (words.isEmpty() || words.constFirst().startsWith(QLatin1Char('%')))
            return std::nullopt;
        return words.constFirst();
    }
    return std::nullopt;
}

std::optional<QString> find()
{
    for (const QString &name : { QStringLiteral("com.lumaro.pdf.desktop"), QStringLiteral("lumaro-pdf.desktop") }) {
        const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name);
        if (entry.isEmpty())
            continue;
        if (const auto program = programOfDesktopEntry(entry)) {
            if (auto path = executable(*program))
                return path;
        }
    }
    return executable(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lumaro-pdf")));
}

bool start(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

}
