#include "temporaryfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

// A copy of the app that writes a part file, recorded as its copies are, at the path it
// is given: it says "ready" once the part and its record exist, and when its input ends
// the part takes the name "r.txt" beside it, as a whole copy's does.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The test's own data folder, which this copy shares.
    QStandardPaths::setTestModeEnabled(true);
    const QString part = QCoreApplication::arguments().value(1);
    if (part.isEmpty())
        return 2;
    const PartRecord record(QFile::encodeName(part));
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write("probe") != 5 || !file.flush())
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    char byte = 0;
    while (std::fread(&byte, 1, 1, stdin) == 1) { }
    file.close();
    return QFile::rename(part, QFileInfo(part).dir().filePath(QStringLiteral("r.txt"))) ? 0 : 1;
}
