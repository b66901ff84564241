#pragma once

#include "qmlsingleton.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

// Page counts of PDF files, kept per URL for the life of the process (a damaged PDF
// counts 0). A count is read on a worker the first time it is asked for, so a large or
// hostile file never holds up the window; until it arrives the answer is none.
class PageCounts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Bumped when a count arrives, so bindings that ask again see it.
    Q_PROPERTY(int revision READ revision NOTIFY countArrived)

public:
    // No default: QML must take the one instance through create(), not make its own.
    explicit PageCounts(QObject *parent);
    ~PageCounts() override;

    // none for a file whose extension is not "pdf" (any letter case) and while the
    // count is being read.
    std::optional<int> pdfPageCount(const QUrl &url);
    // For QML: the count, or -1 for none.
    Q_INVOKABLE int count(const QUrl &url);
    int revision() const { return m_revision; }

    // The pages of a PDF file read on the calling thread; 0 when it cannot be opened.
    static int readPageCount(const QString &path);
    // Whether the extension makes it a PDF.
    static bool isPdf(const QUrl &url);

    // Waits for the reads that were started (tests, shutdown).
    void waitForReads();

    static PageCounts &shared();
    static void setShared(PageCounts *counts);
    static PageCounts *create(QQmlEngine *, QJSEngine *);

signals:
    void countArrived(const QUrl &url);

private:
    QHash<QUrl, int> m_cache;
    QSet<QUrl> m_reading;
    QThreadPool m_pool;
    int m_revision = 0;
};
static_assert(QmlSingletonFromCreate<PageCounts>);
