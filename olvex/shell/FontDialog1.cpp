#include "shell/FontDialog1.h"

#include "shell/ColorTable16.h"
#include "terminal/TerminalView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QPixmap>

namespace olvex::shell {

namespace {

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// The dialog's style column (label, edit, list) sits in column 2 of its grid,
// above the sample; it is the only way to pick bold or italic.
void hideStyleChoice(QFontDialog &dialog)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!grid)
        return;
    for (int row = 0; row < 3; ++row) {
        if (QLayoutItem *item = grid->itemAtPosition(row, 2); item && item->widget())
            item->widget()->hide();
    }
}

} // namespace

TTerminalFontDialog::TTerminalFontDialog(terminal::TerminalView &terminal, QWidget *parent)
    : QFontDialog(parent), terminal_(terminal)
{
    setObjectName(QStringLiteral("FontDialog1"));
    setWindowTitle(QStringLiteral("Font"));
    setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::MonospacedFonts);
    hideStyleChoice(*this);

    ColorBox = new QComboBox(this);
    ColorBox->setObjectName(QStringLiteral("ColorBox"));
    ColorBox->setAccessibleName(QStringLiteral("Color"));
    for (const TableColor &entry : colorTable16())
        ColorBox->addItem(swatch(entry.color), QString::fromLatin1(entry.name + 2), entry.color);
    const auto groups = findChildren<QGroupBox *>();
    for (QGroupBox *group : groups) {
        if (group->layout()) { // the effects box
            group->layout()->addWidget(ColorBox);
            break;
        }
    }
}

void TTerminalFontDialog::showEvent(QShowEvent *event)
{
    setCurrentFont(terminal_.terminalFont());
    // A colour outside the table shows as an extra entry, so OK keeps it.
    const QColor text = terminal_.textColor();
    int index = ColorBox->findData(text);
    if (index < 0) {
        if (ColorBox->count() > int(colorTable16().size()))
            ColorBox->removeItem(ColorBox->count() - 1);
        ColorBox->addItem(swatch(text), text.name(), text);
        index = ColorBox->count() - 1;
    }
    ColorBox->setCurrentIndex(index);
    QFontDialog::showEvent(event);
}

void TTerminalFontDialog::done(int result)
{
    QFontDialog::done(result);
    if (result == QDialog::Accepted) {
        terminal_.setTerminalFont(selectedFont());
        terminal_.setTextColor(ColorBox->currentData().value<QColor>());
    }
}

} // namespace olvex::shell
