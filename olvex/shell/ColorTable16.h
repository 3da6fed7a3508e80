#pragma once
// The 16 colours of the terminal colour dialog, in the grid's order, with
// the names "Olvex.ini" stores them under.
#include <QColor>
#include <QString>

#include <array>

namespace olvex::shell {

struct TableColor {
    const char *name;
    QColor color;
};

const std::array<TableColor, 16> &colorTable16();

// The index of the first table entry named exactly `name`, or -1.
int FindColorIndex(const QString &name);

// The table index of a terminal colour: through its "Olvex.ini" name, so a
// colour the table does not name gives -1.
int tableIndexOf(const QColor &color);

} // namespace olvex::shell
