#pragma once
// ParamField: a one-line text box for one number. Typing changes only the text; Enter (key code 13,
// the main Return key or the keypad Enter) stores the number the text begins with in the window's
// ParamValue and moves the focus to the next field of the window's chain. The key then goes on to
// the text box as every key does (a one-line box inserts nothing for it).
//
// What Enter stores is final: the box's undo history starts afresh from the committed text. A text
// box records every character typed, pasted or erased for undo, so a field kept open all session
// (a window lives as long as the program) would otherwise hold every text ever entered in it.
//
// A field holds at most FieldMaxLength characters (a longer paste keeps its beginning). Starting the
// history afresh empties it but keeps the memory it grew to: the box records one 20-byte entry per
// character erased or inserted, so one paste over a 32,767-character text (the box's own limit)
// left a field holding 1.3 to 2.6 MB for the rest of the session, and every field of every window
// came to that in time. At FieldMaxLength an edit records a few thousand entries at most.

#include <QColor>
#include <QLineEdit>

#include <span>

namespace morvanes {

// The grey of every text box, and of the two labels boxed like one.
inline constexpr QColor FieldGrey{192, 192, 192};

// The most characters a field holds: room for any double written out in full (the smallest
// subnormal takes 1,077 characters in fixed notation) with blanks before it.
inline constexpr int FieldMaxLength = 1200;

class ParamField final : public QLineEdit {
    Q_OBJECT

public:
    // `value` is the window's ParamValue for this field; it must outlive the field.
    ParamField(double& value, QWidget* parent);

    // The field that takes the focus after a commit; nullptr for the last field of a chain.
    void SetNextField(ParamField* next) { next_ = next; }

    // Stores the number the text begins with in the ParamValue, as Enter does (the focus stays), and
    // clears the undo history; text, cursor and selection stay as they are.
    void Commit();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ForgetEdits();

    double& value_;
    ParamField* next_ = nullptr;
};

// Chains the fields in the order given: Enter in each moves the focus to the next; the last keeps it.
void ChainFields(std::span<ParamField* const> fields);

} // namespace morvanes
