/*
 * Filters key presses for edit fields: CharacterFilter swallows a press whose printable text holds
 * a character outside its set, and DecimalKeyFilter can first turn a "," press into a "." press
 * sent to the same field.
 */
#include "widgets/KeyFilters.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace olvex::widgets {

CharacterFilter::CharacterFilter(QString allowed, QObject *parent)
    : QObject(parent), allowed_(std::move(allowed))
{ }

bool CharacterFilter::accepts(QChar typed) const
{
    return typed == QLatin1Char('\b') || allowed_.contains(typed);
}

bool CharacterFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Ctrl combinations pass whatever text they carry.
    if (key->modifiers() & Qt::ControlModifier)
        return false;
    const QString text = key->text();
    // Non-printable text such as Backspace's or Tab's never blocks; a single refused character
    // swallows the whole press.
    for (const QChar typed : text)
        if (typed.isPrint() && !accepts(typed))
            return true;
    return false;
}

bool DecimalKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (comma_ == Comma::TypedAsPoint && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->text() == QLatin1String(",") && !(key->modifiers() & Qt::ControlModifier)) {
            QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."),
                            key->isAutoRepeat(), key->count());
            // sendEvent runs the field's filters again, so the "." press meets the base check.
            QCoreApplication::sendEvent(watched, &point);
            return true;
        }
    }
    return CharacterFilter::eventFilter(watched, event);
}

} // namespace olvex::widgets
