/*
 * Shows the stand-by instructions read-only in a dialog with one OK button, which accepts it. The
 * text box is sized from its own font to MemoColumns average characters by MemoLines lines. The
 * fixed-size layout then gives the dialog exactly the size of its contents, and showEvent centres
 * it once that size is known.
 */
#include "acquisition/Popup.h"

#include "widgets/NamedControls.h"
#include "widgets/Placement.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

namespace olvex::acquisition {

namespace {
constexpr int MemoColumns = 72;
constexpr int MemoLines = 13;
} // namespace

TFormPopup::TFormPopup(QWidget *parent) : QDialog(parent)
{
    using widgets::named;
    setObjectName(QStringLiteral("FormPopup"));
    setWindowTitle(QStringLiteral("MESSAGE"));

    Memo1 = named<QPlainTextEdit>(this, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setPlainText(instructions());
    Memo1->setAccessibleName(QStringLiteral("Stand-by instructions"));
    const QFontMetrics metrics(Memo1->font());
    // Example: with an average character width of 7 px and a line spacing of 16 px, the box is at
    // least 504 by 208 px.
    Memo1->setMinimumSize(metrics.averageCharWidth() * MemoColumns, metrics.lineSpacing() * MemoLines);
    BitBtn1 = named<QPushButton>(this, "BitBtn1", QStringLiteral("&OK"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormPopup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Placed once its layout has given it its size.
    QTimer::singleShot(0, this, [this] { widgets::centreOnScreen(*this); });
}

QString TFormPopup::instructions()
{
    // The empty strings become blank lines between the steps, and steps c and d each run over two
    // list entries.
    return QStringList {
        QStringLiteral("Now the probe is in stand-by mode. Perform the following action:"),
        QString(),
        QStringLiteral("a - Disconnect serial cable."),
        QString(),
        QStringLiteral("b - Switch off the probe by means of the magnetic switch."),
        QString(),
        QStringLiteral("c - Once you are ready to perform acquisition, switch on the probe "),
        QStringLiteral("and lower in water."),
        QString(),
        QStringLiteral("d - To stop the unattended acquisition, switch on the probe and "),
        QStringLiteral("use the \"Stop Cast\" command."),
    }
        .join(QLatin1Char('\n'));
}

} // namespace olvex::acquisition
