#include "ui/ParamField.h"

#include "core/text/ParseLeadingNumber.h"

#include <QKeyEvent>

namespace morvanes {

ParamField::ParamField(double& value, QWidget* parent) : QLineEdit(parent), value_(value)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, FieldGrey);
    setPalette(colours);
}

void ParamField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Commit();
        if (next_)
            next_->setFocus(Qt::OtherFocusReason);
    }
    QLineEdit::keyPressEvent(event);
}

void ParamField::Commit() { value_ = ParseLeadingNumber(text().toStdString()); }

void ChainFields(std::span<ParamField* const> fields)
{
    for (std::size_t i = 0; i + 1 < fields.size(); ++i)
        fields[i]->SetNextField(fields[i + 1]);
}

} // namespace morvanes
