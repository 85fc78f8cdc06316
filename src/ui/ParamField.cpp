#include "ui/ParamField.h"

#include "core/text/ParseLeadingNumber.h"
#include "core/text/ShortestText.h"
#include "ui/Fonts.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace morvanes {

ParamField::ParamField(QWidget* parent) : QLineEdit(parent)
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
    const double value = ParseLeadingNumber(text().toStdString());
    ReleaseGlyphsAfterManyCharacters(text()); // before the text is laid out again below
    ForgetEdits();
    TellWholeText();
    emit committed(value);
}

void ParamField::Show(double value) { ShowText(QString::fromStdString(ShortestText(value))); }

void ParamField::ShowText(const QString& text)
{
    setText(text.left(FieldMaxLength));
    setCursorPosition(0); // a long number shows its beginning
    TellWholeText();
}

void ParamField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Not for the field's own context menu (its Copy needs the selection) nor for another window
    // coming forward (the field is as the user left it when this one comes back).
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        setCursorPosition(0);
}

void ParamField::TellWholeText() { setToolTip(text().size() > LongText ? text() : QString()); }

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

} // namespace morvanes
