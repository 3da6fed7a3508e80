/*
 * Makes a form row whose label is the field's buddy and whose caption, without '&', names the
 * field.
 */
#include "widgets/LabelledRow.h"

#include <QFormLayout>
#include <QLabel>

namespace olvex::widgets {

void addLabelledRow(QFormLayout &form, const QString &caption, QWidget *field)
{
    auto *label = new QLabel(caption);
    label->setBuddy(field);
    field->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    form.addRow(label, field);
}

} // namespace olvex::widgets
