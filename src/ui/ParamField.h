#pragma once
// ParamField: a one-line text box showing one number of its window. Typing changes only the text;
// Enter (key code 13, the main Return key or the keypad Enter) reads the number the text begins with
// (ParseLeadingNumber) and reports it with `committed`, and the focus moves to the next field of the
// window's chain. The key then goes on to the text box as every key does (a one-line box inserts
// nothing for it). The field holds no value of its own: the window keeps its values in its parameter
// struct, stores what a field commits and, when it sets a value itself (a zoom, Back), shows it with
// Show.
//
// What Enter commits is final: the box's undo history starts afresh from the committed text. A text
// box records every character typed, pasted or erased for undo, so a field kept open all session
// (a window lives as long as the program) would otherwise hold every text ever entered in it.
//
// A field holds at most FieldMaxLength characters (a longer paste keeps its beginning). Starting the
// history afresh empties it but keeps the memory it grew to: the box records one 20-byte entry per
// character erased or inserted, so one paste over a 32,767-character text (the box's own limit)
// left a field holding 1.3 to 2.6 MB for the rest of the session, and every field of every window
// came to that in time. At FieldMaxLength an edit records a few thousand entries at most.
//
// A field without the focus shows the beginning of its text (the cursor goes to its start when the
// focus leaves), and a text too long to show whole is the field's tooltip.

#include <QColor>
#include <QLineEdit>

namespace morvanes {

// The grey of every text box, and of the two labels boxed like one.
inline constexpr QColor FieldGrey{192, 192, 192};

// The most characters a field holds: room for any double written out in full (the smallest
// subnormal takes 1,077 characters in fixed notation) with blanks before it.
inline constexpr int FieldMaxLength = 1200;

// Texts longer than this many characters are shown whole in the field's tooltip.
inline constexpr int LongText = 20;

class ParamField final : public QLineEdit {
    Q_OBJECT

public:
    explicit ParamField(QWidget* parent);

    // The field that takes the focus after a commit; nullptr for the last field of a chain.
    void SetNextField(ParamField* next) { next_ = next; }

    // Commits the number the text begins with, as Enter does (the focus stays), and clears the undo
    // history; text, cursor and selection stay as they are.
    void Commit();

    // Shows a value the window set itself, as its shortest round-trip text from its beginning; the
    // undo history starts afresh. Commits nothing.
    void Show(double value);
    // Shows a text the window set itself (a value with more digits than a double holds) from its
    // beginning; the undo history starts afresh. Commits nothing.
    void ShowText(const QString& text);

signals:
    void committed(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A field without the focus shows the beginning of its number: sign and leading digits.
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ForgetEdits();
    // A text longer than LongText characters (more than the box shows) is also the box's tooltip,
    // whole; a shorter one has none. Set whenever the field shows or commits a text.
    void TellWholeText();

    ParamField* next_ = nullptr;
};

} // namespace morvanes
