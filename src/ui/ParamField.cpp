#include "ui/ParamField.h"

#include "core/text/ParseLeadingNumber.h"
#include "ui/Fonts.h"

#include <QKeyEvent>

namespace morvanes {

ParamField::ParamField(double& value, QWidget* parent) : QLineEdit(parent), value_(value)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, FieldGrey);
    setPalette(colours);
    setMaxLength(FieldMaxLength); // bounds the undo history's memory; see ParamField.h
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

void ParamField::Commit()
{
    value_ = ParseLeadingNumber(text().toStdString());
    ReleaseGlyphsAfterManyCharacters(text()); // before the text is laid out again below
    ForgetEdits();
}

void ParamField::ForgetEdits()
{
    // Setting the text clears the undo history (and moves the cursor to the end): set the same
    // text, then put the cursor and the selection back as they were.
    const int cursor = cursorPosition();
    const int selectionFrom = selectionStart();
    const int selectionTo = selectionEnd();
    setText(text());
    if (selectionFrom < 0)
        setCursorPosition(cursor);
    else if (cursor == selectionFrom)
        setSelection(selectionTo, selectionFrom - selectionTo); // selected backwards: the cursor at its start
    else
        setSelection(selectionFrom, selectionTo - selectionFrom);
}

void ChainFields(std::span<ParamField* const> fields)
{
    for (std::size_t i = 0; i + 1 < fields.size(); ++i)
        fields[i]->SetNextField(fields[i + 1]);
}

} // namespace morvanes
