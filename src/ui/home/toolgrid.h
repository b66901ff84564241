#pragma once

#include "records.h"

#include <QList>

#include <optional>

// The home page's cards seen as one grid for the arrow keys.
namespace Home {

// How many columns a tool grid of this width has: the whole part of
// (width + 12) / 170, kept between 2 and 6.
int gridColumns(double width);

// One block of cards: its tools in the order shown and how many fit on a line.
struct GridRow {
    QList<Tool> tools;
    int columns = 1;
};

enum class Direction { up, down, left, right };

// Where a card sits: the row's index in the rows handed in and the card's index in it.
struct GridPlace {
    qsizetype row = -1;
    qsizetype index = -1;
    bool operator==(const GridPlace &) const = default;
};

struct GridMove {
    Tool tool;
    GridPlace place;
};

// The card an arrow key moves the selection to, or none. `from` is where the last move
// landed: while it still holds the selected slug the move starts there, so that a tool
// shown in two rows does not pull the selection back to its first row.
std::optional<GridMove> nextToolInGrid(Direction direction, const std::optional<Tool> &selected,
                                       const QList<GridRow> &rows, std::optional<GridPlace> from = std::nullopt);

}
