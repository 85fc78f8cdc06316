/*
 * A line edit bound to a caller's double. On Return or Enter it parses the leading number of its
 * text into that double, then moves focus to next_ when one is set.
 */
#include "widgets/ParamField.h"

#include "widgets/ParseLeadingNumber.h"

#include <QKeyEvent>

namespace morvanes {

ParamField::ParamField(double& value, QWidget* parent) : QLineEdit(parent), value_(value)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(192, 192, 192));
    setPalette(colours);
}

void ParamField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        value_ = ParseLeadingNumber(text().toStdString());
        if (next_)
            next_->setFocus(Qt::OtherFocusReason);
    }
    // The base handler runs after the value is stored, for every key.
    QLineEdit::keyPressEvent(event);
}

} // namespace morvanes
