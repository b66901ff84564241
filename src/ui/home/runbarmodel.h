#pragma once

#include "records.h"
#include "runner.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppModel;
class SizeEstimator;
struct SizeFigure;

// The preset chips of a run bar, one row per preset item of the tool (keyed by the
// item's id, in the tool's order); the custom chip is the bar's own.
class PresetChips : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its run bar")

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, EstimateRole, ToneRole, HintRole, SelectedRole };
    // How the estimate line is coloured.
    enum Tone { Saving, NothingToGain, OnSelected };
    Q_ENUM(Tone)

    struct Chip {
        QString id;
        QString name;
        QString estimate;
        int tone = Saving;
        QString hint;
        bool selected = false;
        bool operator==(const Chip &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    const QList<Chip> &chips() const { return m_chips; }
    // Changes rows in place while the ids stay; a new set of ids starts over.
    void setChips(const QList<Chip> &chips);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Chip> m_chips;
};

// The run bar's own look: it stays dark in every appearance, with its type sizes.
class RunBarLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor saving MEMBER saving CONSTANT)
    Q_PROPERTY(QColor chipBorder MEMBER chipBorder CONSTANT)
    Q_PROPERTY(QColor light MEMBER light CONSTANT)
    // The system's orange: what failed.
    Q_PROPERTY(QColor failed MEMBER failed CONSTANT)
    Q_PROPERTY(qreal title MEMBER title CONSTANT)
    Q_PROPERTY(qreal subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(qreal button MEMBER button CONSTANT)
    Q_PROPERTY(qreal hint MEMBER hint CONSTANT)
    Q_PROPERTY(qreal percent MEMBER percent CONSTANT)
    Q_PROPERTY(qreal chipName MEMBER chipName CONSTANT)
    Q_PROPERTY(qreal chipEstimate MEMBER chipEstimate CONSTANT)
    Q_PROPERTY(qreal notice MEMBER notice CONSTANT)
    Q_PROPERTY(qreal tileSymbol MEMBER tileSymbol CONSTANT)

public:
    using QObject::QObject;

    QColor fill { 11, 11, 11 };
    QColor shadow { 15, 23, 42 };
    QColor saving { 11, 122, 67 };
    QColor chipBorder { 213, 218, 227 };
    QColor light = QColor::fromRgbF(1, 1, 1, 0.12f);
    QColor failed { 255, 149, 0 };
    qreal title = 14;
    qreal subtitle = 12;
    qreal button = 13.5;
    qreal hint = 11;
    qreal percent = 13;
    qreal chipName = 12.5;
    qreal chipEstimate = 11.5;
    qreal notice = 13;
    qreal tileSymbol = 15;
};

// What the run bar of the home page shows for the selected tool, and what its buttons
// do. One is made for each selected tool and dropped with the bar, together with its
// size estimator and the estimate it runs. Every value follows the app model, the
// runner's jobs, the session, the local engine's tools and the estimator, and notifies
// only when it changes; the view only lays out and binds.
class RunBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The selected tool's slug; set once, when the bar is made.
    Q_PROPERTY(QString slug READ slug WRITE setSlug NOTIFY slugChanged)
    // Where runs of this machine go: bound to the look's lists, which the shell keeps.
    Q_PROPERTY(QStringList engineTools READ engineTools WRITE setEngineTools NOTIFY localToolsChanged)
    Q_PROPERTY(QStringList nativeSlugs READ nativeSlugs WRITE setNativeSlugs NOTIFY localToolsChanged)
    // The bar narrower than 820: shorter controls.
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)
    // The bar leaves the page (its tool is no longer selected): from then on it keeps
    // showing what it showed, whatever the model, the runner or the session do. A bar
    // never comes back from leaving.
    Q_PROPERTY(bool leaving READ leaving WRITE setLeaving NOTIFY leavingChanged)

    Q_PROPERTY(int state READ state NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY viewChanged)
    // Done: "1 file didn't work" before the subtitle; empty when every file worked.
    Q_PROPERTY(QString failures READ failures NOTIFY viewChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY viewChanged)
    Q_PROPERTY(int subtitleLines READ subtitleLines NOTIFY viewChanged)
    Q_PROPERTY(QColor tileColor READ tileColor NOTIFY viewChanged)
    Q_PROPERTY(QString tileSymbol READ tileSymbol NOTIFY viewChanged)
    // The displayed progress, from 0 to 1, or -1 when no line is drawn.
    Q_PROPERTY(double progress READ progress NOTIFY viewChanged)
    Q_PROPERTY(bool spinner READ spinner NOTIFY viewChanged)
    Q_PROPERTY(QString percent READ percent NOTIFY viewChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY viewChanged)
    Q_PROPERTY(bool presetsShown READ presetsShown NOTIFY viewChanged)
    Q_PROPERTY(PresetChips *presets READ presets CONSTANT)
    Q_PROPERTY(bool customShown READ customShown NOTIFY viewChanged)
    Q_PROPERTY(bool customSelected READ customSelected NOTIFY viewChanged)
    Q_PROPERTY(QString customText READ customText NOTIFY viewChanged)
    // The controls, leading to trailing, as names: "options", "run", "signIn",
    // "cancel", "reveal", "open", "continue", "runNext", "ok", "recovery", "retry".
    Q_PROPERTY(QStringList controls READ controls NOTIFY viewChanged)
    Q_PROPERTY(QString signInText READ signInText NOTIFY viewChanged)
    Q_PROPERTY(QString continueText READ continueText NOTIFY viewChanged)
    Q_PROPERTY(QString runNextText READ runNextText NOTIFY viewChanged)
    // Show in Finder as a folder symbol (compact, with result files).
    Q_PROPERTY(bool revealAsSymbol READ revealAsSymbol NOTIFY viewChanged)
    // The recovery tools offered after a failure, as { slug, title }.
    Q_PROPERTY(QVariantList recoveryTools READ recoveryTools NOTIFY viewChanged)
    // The controls' fixed labels and tooltips, translated.
    Q_PROPERTY(QVariantMap labels READ labels CONSTANT)
    Q_PROPERTY(QString runHint READ runHint CONSTANT)
    Q_PROPERTY(QString cancelHint READ cancelHint CONSTANT)
    Q_PROPERTY(QString runShortcut READ runShortcut CONSTANT)
    Q_PROPERTY(QString cancelShortcut READ cancelShortcut CONSTANT)

public:
    enum State { Ready, SignedOut, Running, Done, Failed };
    Q_ENUM(State)

    static const QStringList &recoveryToolSlugs();

    // On the shared app model (the one QML makes).
    explicit RunBarModel(QObject *parent = nullptr);
    RunBarModel(AppModel &model, QObject *parent = nullptr);
    ~RunBarModel() override;

    QString slug() const { return m_slug; }
    void setSlug(const QString &slug);
    QStringList engineTools() const { return m_engineTools.values(); }
    void setEngineTools(const QStringList &slugs);
    QStringList nativeSlugs() const { return m_nativeSlugs.values(); }
    void setNativeSlugs(const QStringList &slugs);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    bool leaving() const { return m_leaving; }
    void setLeaving(bool leaving);

    // The derived values.
    const std::optional<Tool> &tool() const { return m_tool; }
    std::optional<Runner::Job> job() const;
    QList<QUrl> pending() const;
    qint64 limit() const;
    QList<QUrl> batch() const;
    qint64 overflow() const;
    std::optional<QString> selectedPreset() const;
    QString jobName() const;
    std::optional<double> displayedProgress() const;
    SizeEstimator &estimator() const { return *m_estimator; }

    int state() const { return m_view.state; }
    QString title() const { return m_view.title; }
    QString countText() const { return m_view.countText; }
    QString failures() const { return m_view.failures; }
    QString subtitle() const { return m_view.subtitle; }
    int subtitleLines() const { return m_view.state == Failed ? 2 : 1; }
    QColor tileColor() const { return m_view.tileColor; }
    QString tileSymbol() const { return m_view.tileSymbol; }
    double progress() const { return m_view.progress; }
    bool spinner() const { return m_view.spinner; }
    QString percent() const { return m_view.percent; }
    QString notice() const { return m_view.notice; }
    bool presetsShown() const { return m_view.presetsShown; }
    PresetChips *presets() { return &m_chips; }
    bool customShown() const { return m_view.customShown; }
    bool customSelected() const { return m_view.customSelected; }
    QString customText() const { return m_view.customText; }
    QStringList controls() const { return m_view.controls; }
    QString signInText() const { return m_view.signInText; }
    QString continueText() const { return m_view.continueText; }
    QString runNextText() const { return m_view.runNextText; }
    bool revealAsSymbol() const { return m_view.revealAsSymbol; }
    QVariantList recoveryTools() const { return m_view.recoveryTools; }
    static QVariantMap labels();
    QString runHint() const;
    QString cancelHint() const;
    QString runShortcut() const;
    QString cancelShortcut() const;

public slots:
    // Runs the batch, or opens the tool's page when the bar cannot run it.
    void runBatch();
    void run(const QList<QUrl> &files);
    void cancel();
    void retry();
    void runNext();
    void continueWithResults();
    void dismiss();
    void signIn();
    void pickRecoveryTool(const QString &slug);
    // Show in Finder: the results, or the originals when there is none.
    void reveal();
    void revealResults();
    void revealInputs();
    void openResults();
    void openToolPage();
    void pickPreset(const QString &id);
    // The main row's width, as laid out: below 820 the bar is compact.
    void setWidth(qreal width);

signals:
    void slugChanged();
    void localToolsChanged();
    void compactChanged();
    void leavingChanged();
    void viewChanged();

private:
    struct View {
        int state = Ready;
        QString title;
        QString countText;
        QString failures;
        QString subtitle;
        QColor tileColor;
        QString tileSymbol;
        double progress = -1;
        bool spinner = false;
        QString percent;
        QString notice;
        bool presetsShown = false;
        bool customShown = false;
        bool customSelected = false;
        QString customText;
        QStringList controls;
        QString signInText;
        QString continueText;
        QString runNextText;
        bool revealAsSymbol = false;
        QVariantList recoveryTools;
        bool operator==(const View &) const = default;
    };

    void connectSources();
    bool signedOutCondition() const;
    bool runsHere(const Tool &tool) const;
    State stateFor(const std::optional<Runner::Job> &job) const;
    QString subtitleFor(const std::optional<Runner::Job> &job, State state) const;
    QString doneSubtitle(const Runner::Job &job) const;
    QString presetName(const QString &id) const;
    QList<Tool> offeredRecoveryTools() const;
    QList<PresetChips::Chip> chipsFor(bool working) const;
    // Works everything out again; each value notifies only when it changed.
    void refresh();
    void refreshEstimate();
    bool opensPageInstead(const QList<QUrl> &files) const;

    AppModel &m_model;
    QString m_slug;
    std::optional<Tool> m_tool;
    QSet<QString> m_engineTools;
    QSet<QString> m_nativeSlugs;
    bool m_compact = false;
    bool m_leaving = false;
    SizeEstimator *m_estimator = nullptr;
    PresetChips m_chips;
    View m_view;
    // The batch and values of the last estimate asked for.
    QList<QUrl> m_estimatedBatch;
    std::optional<OptionValues> m_estimatedValues;
};
