/*
 * Works out where an arrow key takes the selection across stacked blocks of cards, and how many
 * columns fit a width. A move gathers the blocks that hold cards, locates the selected card in
 * them, and then steps inside its block or over to the neighbouring one. Nothing is kept between
 * calls, so the caller hands the returned place back in with the next move.
 */
#include "toolgrid.h"

#include <algorithm>
#include <cmath>

namespace Home {

int gridColumns(double width)
{
    const double columns = std::floor((width + 12) / 170);
    // Written as a negation so that a NaN width also gives 2. The limits are tested before the
    // conversion to int, which a huge width would overflow. For example, 668 gives 680 / 170 = 4
    // columns and 667 gives 3.
    if (!(columns >= 2))
        return 2;
    return columns > 6 ? 6 : int(columns);
}

std::optional<GridMove> nextToolInGrid(Direction direction, const std::optional<Tool> &selected,
                                       const QList<GridRow> &rows, std::optional<GridPlace> from)
{
    // The rows that hold cards, by their index in `rows`.
    QList<qsizetype> shown;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (!rows[r].tools.isEmpty())
            shown.append(r);
    }
    if (shown.isEmpty())
        return std::nullopt;
    // Here `s` counts only the rows with cards, while the place returned holds the index in
    // `rows`.
    const auto at = [&](qsizetype s, qsizetype index) -> GridMove {
        return { rows[shown[s]].tools[index], { shown[s], index } };
    };

    qsizetype s = -1;
    qsizetype i = -1;
    if (selected) {
        // The row must be known to be in `shown` before it is used as an index, since the place
        // may date from an earlier set of rows.
        if (from && shown.contains(from->row) && from->index >= 0 && from->index < rows[from->row].tools.size()
            && rows[from->row].tools[from->index].slug == selected->slug) {
            s = shown.indexOf(from->row);
            i = from->index;
        }
        for (qsizetype k = 0; s < 0 && k < shown.size(); ++k) {
            const QList<Tool> &tools = rows[shown[k]].tools;
            const auto found = std::find_if(tools.cbegin(), tools.cend(),
                                            [&](const Tool &tool) { return tool.slug == selected->slug; });
            if (found != tools.cend()) {
                s = k;
                i = found - tools.cbegin();
            }
        }
    }
    // With no selection, or one that no row holds, any arrow lands on the first card.
    if (s < 0)
        return at(0, 0);

    const GridRow &row = rows[shown[s]];
    const qsizetype count = row.tools.size();
    // At least 1, because the column count is a divisor below.
    const qsizetype c = std::max(row.columns, 1);
    const qsizetype col = i % c;
    const bool first = s == 0;
    const bool last = s == shown.size() - 1;
    switch (direction) {
    case Direction::up: {
        if (i >= c)
            return at(s, i - c);
        if (first)
            return std::nullopt;
        const GridRow &previous = rows[shown[s - 1]];
        const qsizetype pc = std::max(previous.columns, 1);
        const qsizetype pLast = previous.tools.size() - 1;
        // Enters the last line of the row above in the same column, or on its last card if that
        // line is shorter. With 7 cards in 3 columns the last line starts at 6 / 3 * 3 = 6, so
        // column 2 asks for 8 and gets 6.
        return at(s - 1, std::min(pLast, pLast / pc * pc + std::min(pc - 1, col)));
    }
    case Direction::down:
        if (i + c < count)
            return at(s, i + c);
        // A shorter line still follows below, so the move ends on its last card: with 5 cards in 3
        // columns, going down from index 2 finds no index 5 and lands on 4.
        if (i / c < (count - 1) / c)
            return at(s, count - 1);
        if (last)
            return std::nullopt;
        return at(s + 1, std::min(col, rows[shown[s + 1]].tools.size() - 1));
    case Direction::left:
        if (i > 0)
            return at(s, i - 1);
        if (first)
            return std::nullopt;
        return at(s - 1, rows[shown[s - 1]].tools.size() - 1);
    case Direction::right:
        if (i + 1 < count)
            return at(s, i + 1);
        if (last)
            return std::nullopt;
        return at(s + 1, 0);
    }
    return std::nullopt;
}

}
