#pragma once
// Controls created with the object name that tests and assistive technology
// find them by.
#include <QString>

class QAction;
class QObject;

namespace olvex::widgets {

// A command named `name` with `caption` as its text, owned by `owner`.
QAction *namedAction(QObject *owner, const char *name, const QString &caption);

// Creates a `Widget` owned by `parent` and named `name`; further arguments go
// to its constructor after the parent-less ones, e.g. named<QLabel>(this, "Label1", text).
template <typename Widget, typename Parent, typename... Args>
Widget *named(Parent *parent, const char *name, Args &&...args)
{
    auto *widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace olvex::widgets
