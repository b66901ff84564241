#include "filedialog.h"

#include "sharedinstance.h"
#include "texts.h"

#include <QFileDialog>

using SharedChooser = SharedInstance<FileChooser>;

FileChooser::~FileChooser()
{
    SharedChooser::forget(this);
}

FileChooser &FileChooser::shared()
{
    return SharedChooser::get("FileChooser");
}

void FileChooser::setShared(FileChooser *chooser)
{
    SharedChooser::set(chooser);
}

QStringList FileChooser::nameFilters(const QStringList &accept)
{
    if (accept.contains(QStringLiteral("*")))
        return {};
    QStringList patterns;
    for (const QString &entry : accept) {
        // Entries come from the service; one that the filter syntax would read as
        // something else (a separator, a wildcard, the end of the list) is left out.
        const bool writable = !entry.isEmpty() && std::none_of(entry.cbegin(), entry.cend(), [](QChar c) {
            return c.isSpace() || c == u'(' || c == u')' || c == u';' || c == u'*' || c == u'?' || c == u'['
                || c == u']' || c == u'/';
        });
        if (!writable)
            continue;
        for (const QString &pattern : { QLatin1Char('*') + entry.toLower(), QLatin1Char('*') + entry.toUpper() }) {
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    if (patterns.isEmpty())
        return {};
    return { Texts::tr("Supported files") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')') };
}

void SystemFileChooser::configure(QFileDialog &dialog, const Request &request)
{
    dialog.setWindowTitle(Texts::tr("Choose Files"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList filters = nameFilters(request.accept);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
}

QList<QUrl> SystemFileChooser::choose(const Request &request)
{
    QFileDialog dialog;
    configure(dialog, request);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QList<QUrl> chosen;
    for (const QUrl &url : dialog.selectedUrls()) {
        // Only local files: a portal may offer other locations, which the tools
        // cannot read.
        if (url.isLocalFile())
            chosen.append(url);
    }
    return chosen;
}
