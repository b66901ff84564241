#pragma once

#include "homelists.h"
#include "homepage.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "appmodel.h"

// The home page's state for its view: the page built from the app model at each change
// of what it reads, as lists with stable rows, and the page's actions. The view lays
// these out and binds; every rule is here or in the functions it calls.
class HomeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int state READ stateValue NOTIFY pageChanged)
    Q_PROPERTY(bool browsing READ browsing NOTIFY pageChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY pageChanged)
    Q_PROPERTY(HomeBlockList *blocks READ blocks CONSTANT)
    // The picks the keys Ctrl+1..3 select; empty while the page shows none.
    Q_PROPERTY(HomeToolList *picks READ picks CONSTANT)
    // How long the page's last change of blocks animates, in ms: closing the guide,
    // See all and a group's more tile animate what they change; 0 for a change that
    // shows at once (files dropped, a search typed, the catalogue loaded).
    Q_PROPERTY(int animation READ animation NOTIFY animationChanged)
    // The run bars: the selected tool's and those still leaving.
    Q_PROPERTY(HomeBarList *bars READ bars CONSTANT)

public:
    enum State { Loading, Error, Content };
    Q_ENUM(State)
    enum Direction { Up, Down, Left, Right };
    Q_ENUM(Direction)

    explicit HomeModel(QObject *parent = nullptr);

    AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    int stateValue() const { return int(m_page.state); }
    bool browsing() const { return m_page.browsing; }
    QString loadError() const;
    HomeBlockList *blocks() const { return m_blocks; }
    HomeToolList *picks() const { return m_picks; }
    int animation() const { return m_animation; }
    HomeBarList *bars() const { return m_bars; }
    const Home::Page &page() const { return m_page; }
    // How many times the page was built (a test seam).
    quint64 builds() const { return m_builds; }

    // Builds the page again from the model's state now.
    void rebuild();

    // The blocks of the column for a page, in order.
    static QList<HomeBlock> blocksFor(const Home::Page &page);

    // Card actions.
    Q_INVOKABLE void selectTool(const QVariant &tool);
    Q_INVOKABLE void openToolPage(const QVariant &tool);
    Q_INVOKABLE void openInEditor(const QVariant &tool);
    Q_INVOKABLE void convert(const QString &target, const QString &slug);
    // The empty search's chips: the search clears, then the page opens.
    Q_INVOKABLE void openFromEmptySearch(const QVariant &tool);
    // The pick at `index` of the picks shown (Ctrl+1..3); false when there is none.
    Q_INVOKABLE bool selectPick(int index);
    Q_INVOKABLE void seeAll();
    Q_INVOKABLE void showGroup(const QString &key);
    Q_INVOKABLE void closeGuide();
    Q_INVOKABLE void tryAgain();

    // The arrow keys: where the selection moved to ({ slug, block: the block's row,
    // index: the card's place in it }), or nothing when it stayed.
    Q_INVOKABLE QVariantMap moveSelection(int direction);
    // Return: false when nothing is selected, so the key goes on.
    Q_INVOKABLE bool openSelected();
    // Escape: the selection goes unless the bar's job still runs.
    Q_INVOKABLE void dismissSelection();
    // The rows the arrow keys walk, with the grids' current columns.
    QList<Home::GridRow> gridRows() const;

signals:
    void modelChanged();
    void pageChanged();
    void animationChanged();
    // The page's blocks changed with an animation of `ms`.
    void animatedChange(int ms);
    // The user picked a tool (a click or a pick's key): the grid takes the keys, even
    // from the search field, so that Return opens what was picked.
    void toolPicked();

private:
    // Runs `change` on the app model as a change that animates over `ms`.
    template<typename Change> void changeAnimated(int ms, Change change);
    void followSelection();

    QPointer<AppModel> m_model;
    Home::Page m_page;
    HomeBlockList *m_blocks;
    HomeToolList *m_picks;
    HomeBarList *m_bars;
    int m_animation = 0;
    // The animation of the change being made, while an action makes it.
    int m_changing = 0;
    quint64 m_builds = 0;
    QString m_loadError;
    // Where the last arrow move landed; a selection made any other way forgets it.
    std::optional<Home::GridPlace> m_lastMove;
    bool m_moving = false;
};
