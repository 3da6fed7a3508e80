/*
 * Creates a QAction with `caption` as text, `owner` as parent and `name` as object name.
 */
#include "widgets/NamedControls.h"

#include <QAction>

namespace olvex::widgets {

QAction *namedAction(QObject *owner, const char *name, const QString &caption)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace olvex::widgets
