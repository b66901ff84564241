#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <optional>

class AppModel;

// What the shell did with each request, at info level: launch tests and the start-up
// benchmark read it from a real process. Never a token, only names and counts.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
class Attention;

// What the application does around its model without drawing anything: the main
// window's start-up task, the reaction to becoming active, and every way files and
// addresses reach the application (its own arguments, those a later launch hands over,
// the desktop's Services). The window and the tray only call it.
class AppShell : public QObject {
    Q_OBJECT

public:
    AppShell(AppModel &model, Attention *attention, QObject *parent = nullptr);

    // Run first by the start-up task each time the main window is made: stores the
    // window opener, hands the editor windows their token source, starts the engine.
    std::function<void()> beforeLoad;

    // The main window's start-up task: the seams above, then the catalogue, then the
    // stored option values (also when the catalogue could not be loaded).
    QCoro::Task<> startUp();
    // The application became active: the badge goes, the account and the option
    // values are fetched again.
    void activated();
    QCoro::Task<> refreshAccount();

    // One request to open, as a launch's arguments carry it.
    struct Request {
        enum class Kind { open, compress, toPDF };
        Kind kind = Kind::open;
        QList<QUrl> files; // local files and folders, absolute
        QStringList links; // addresses, as given
        bool bare() const { return files.isEmpty() && links.isEmpty(); }
    };
    // Reads `[--service=open|compress|topdf] [--] ITEM...`: relative paths resolve
    // against `workingFolder`; options other than --service are skipped.
    static Request parse(const QStringList &arguments, const QString &workingFolder);

    // Acts on a launch's arguments (this launch's, or a later one's handed over). Until
    // the first catalogue load has ended (loaded or failed) a request waits, in order:
    // a tool link or a Service can only find its tool in the catalogue.
    void open(const QStringList &arguments, const QString &workingFolder);
    // The desktop asks to open files and addresses: the window comes up shortly, files
    // go to the deck in one call, our own links are routed, the sign-in links go to the
    // session, anything else is ignored.
    void openURLs(const QList<QUrl> &files, const QStringList &links);

    // How long after an open request the window comes forward.
    static constexpr int showDelayMs = 300;

private:
    void carryOut(const Request &request);
    void catalogueSettled();

    AppModel &m_model;
    Attention *m_attention;
    bool m_catalogueSettled = false;
    QList<Request> m_waiting;
};
