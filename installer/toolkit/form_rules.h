// Rules of the text form's key loop, kept apart from the form library.
#ifndef ORIM_FORM_RULES_H
#define ORIM_FORM_RULES_H

// Backspace deletes only when there is text left of the cursor: the cursor stands
// right of the field's first column, or the field has scrolled sideways so that
// characters are hidden left of its first column.
bool form_backspace_deletes(int cursorCol, int fieldFirstCol, int hiddenColsLeft);

// The keys the loop treats itself, and what it does with them.
enum class FormKeyAction {
    Finish, // Enter: store the text and leave
    Clear,  // Ctrl+D: empty the field
    DeletePrevious,
    DeleteChar,
    Left,
    Right,
    NextField, // Down, only when moving between fields is allowed
    PrevField, // Up, likewise
    Ignore,
    Redraw, // a resize: the screen behind the form is drawn again, the text kept
    PassOn, // anything else goes to the form library unchanged
};

FormKeyAction form_key_action(int key, bool arrowsBetweenFields);

// A key the field stores as text when it has room: a printable character (one
// byte of a UTF-8 sequence included), not a curses key code.
bool form_key_is_text(int key);

// Whether the field has refused typed text for want of room since its text last
// changed. While it has, Enter does not end the edit: the field holds less than
// was typed, and a path cut short may name another folder. `action` is what the
// key did, `stored` whether the form library took it.
bool form_overflow_after(bool overflowed, FormKeyAction action, bool isText, bool stored);

#endif
