/*
 * Modal message boxes: showException sends an error text through ask with the application's
 * display name, a critical icon and OK; ask returns the button pressed.
 */
#include "MessageBoxes.h"

#include <QApplication>

void MessageBoxes::showException(const QString &message)
{
    ask(QGuiApplication::applicationDisplayName(), QMessageBox::Critical, message, QMessageBox::Ok);
}

QMessageBox::StandardButton ModalMessageBoxes::ask(const QString &title, QMessageBox::Icon icon,
                                                   const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
