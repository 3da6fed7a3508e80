/*
 * Builds the fixed about dialog: an icon on the left, a column of plain-text labels on the right,
 * and one centred OK button below that accepts the dialog. The window flags ask for a title and a
 * close button only, and the outer layout fixes the dialog's size.
 */
#include "AboutBox.h"

#include "ProgramIcon.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text format keeps a label from reading its fixed string as rich text; the object name lets
// the label be looked up by name.
QLabel *fixedLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(ProgramIcon().pixmap(48, 48));
    icon->setAccessibleName(QStringLiteral("Program icon"));
    // Top alignment keeps the 48 by 48 picture at the top of its label when the text column beside
    // it is taller.
    icon->setAlignment(Qt::AlignTop);

    auto *product =
        fixedLabel(QStringLiteral("ProductName"), QStringLiteral("Interpolation  - Best Fit"), this);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);

    auto *texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(fixedLabel(QStringLiteral("Version"), QStringLiteral("Version: 1.0.0.0"), this));
    texts->addSpacing(8);
    texts->addWidget(
        fixedLabel(QStringLiteral("Copyright"), QStringLiteral("Written by the probe tools group"), this));
    texts->addWidget(fixedLabel(QStringLiteral("Comments"), QStringLiteral("probe-tools@example.org"), this));

    auto *body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    body->addLayout(texts);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    // As default button, OK is triggered by Enter; its accept role emits accepted, which is
    // connected to accept and closes the dialog.
    ok->setDefault(true);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(body);
    layout->addSpacing(12);
    layout->addWidget(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so it takes the size its contents
    // need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
