// One-line text fields drawn inside a menu's own window, for the entries that ask
// for free text. What the text means is the owning menu's business.
#include "toolkit/menu_form.h"
#include "toolkit/form_rules.h"
#include "toolkit/menu_draw.h"
#include "toolkit/terminal_setup.h"

#include "common/bounded_copy.h"

#include <cstring>

namespace
{

void free_fields(FIELD **fields, int count)
{
    for (int i = 0; i < count; ++i) {
        if (fields[i] != nullptr) {
            free_field(fields[i]);
            fields[i] = nullptr;
        }
    }
}

// Characters of the current field hidden left of its first visible column.
int hidden_cols_left(const FORM *form)
{
    return form != nullptr ? form->begincol : 0;
}

// Column of the cursor within the current field's text (one-row fields).
int text_column(const FORM *form)
{
    return form != nullptr ? form->begincol + form->curcol : 0;
}

// Shows the current field's text again, as a redraw of the window behind it may
// have covered it, with the cursor on the character at `column`.
void redisplay_current_field(FORM *form, int column)
{
    FIELD *field = current_field(form);
    if (field == nullptr)
        return;
    const char *buffer = field_buffer(field, 0);
    char text[FORM_FIELD_MAX_LENGTH * 4 + 1] = {};
    orim::copy_text(text, buffer != nullptr ? buffer : "");
    // Setting the current field's text draws it anew (and moves the cursor home).
    set_field_buffer(field, 0, text);
    form_driver(form, REQ_BEG_LINE);
    for (int i = 0; i < column; ++i) {
        if (form_driver(form, REQ_RIGHT_CHAR) != E_OK)
            break;
    }
}

void say_field_full(MenuData *data)
{
    if (data->formFullMsg[0] != '\0')
        print_menu_err_msg(data, "%s", data->formFullMsg);
    else
        print_menu_err_msg(data, "The field can hold at most %d characters.",
                           FORM_FIELD_MAX_LENGTH);
}

} // namespace

bool form_key_is_text(int key)
{
    return key >= 0x20 && key != 0x7F && key < KEY_MIN && key <= 0xFF;
}

bool form_overflow_after(bool overflowed, FormKeyAction action, bool isText, bool stored)
{
    switch (action) {
    case FormKeyAction::PassOn:
        return isText ? !stored : overflowed;
    case FormKeyAction::Clear:
    case FormKeyAction::DeletePrevious:
    case FormKeyAction::DeleteChar:
        return overflowed && !stored;
    default:
        return overflowed;
    }
}

bool form_backspace_deletes(int cursorCol, int fieldFirstCol, int hiddenColsLeft)
{
    return cursorCol > fieldFirstCol || hiddenColsLeft > 0;
}

FormKeyAction form_key_action(int key, bool arrowsBetweenFields)
{
    switch (key) {
    case '\n':
        return FormKeyAction::Finish;
    case 4: // Ctrl+D
        return FormKeyAction::Clear;
    case 8:
    case 127:
    case KEY_BACKSPACE:
        return FormKeyAction::DeletePrevious;
    case KEY_DC:
        return FormKeyAction::DeleteChar;
    case KEY_LEFT:
        return FormKeyAction::Left;
    case KEY_RIGHT:
        return FormKeyAction::Right;
    case KEY_DOWN:
        return arrowsBetweenFields ? FormKeyAction::NextField : FormKeyAction::Ignore;
    case KEY_UP:
        return arrowsBetweenFields ? FormKeyAction::PrevField : FormKeyAction::Ignore;
    case KEY_RESIZE:
        return FormKeyAction::Redraw;
    default:
        return FormKeyAction::PassOn;
    }
}

int create_form(MenuData *data, WINDOW *win, int fieldCount, int width, int height, int firstRow,
                int col)
{
    if (data == nullptr || win == nullptr || data->form != nullptr || fieldCount < 1 ||
        fieldCount >= MENU_FORM_FIELDS)
        return -1;

    // The form keeps a pointer to the field array itself, so the array is the record's.
    FIELD **fields = data->fields;
    for (int i = 0; i < MENU_FORM_FIELDS; ++i)
        fields[i] = nullptr;
    for (int i = 0; i < fieldCount; ++i) {
        fields[i] = new_field(height, width, firstRow + i, col, 0, 0);
        if (fields[i] == nullptr) {
            free_fields(fields, i);
            return -1;
        }
        // The field grows past its visible width up to the maximum, a full field does not
        // jump on, and typing at the first position does not wipe the text.
        field_opts_off(fields[i], O_AUTOSKIP | O_BLANK | O_STATIC);
        set_max_field(fields[i], FORM_FIELD_MAX_LENGTH);
    }

    FORM *form = new_form(fields);
    if (form == nullptr) {
        free_fields(fields, fieldCount);
        return -1;
    }

    int rows = 0;
    int cols = 0;
    WINDOW *sub = nullptr;
    if (scale_form(form, &rows, &cols) == E_OK)
        sub = derwin(win, rows, cols, 0, 0);
    if (sub == nullptr || set_form_win(form, win) != E_OK || set_form_sub(form, sub) != E_OK) {
        free_form(form);
        if (sub != nullptr)
            delwin(sub);
        free_fields(fields, fieldCount);
        return -1;
    }

    data->form = form;
    data->fieldCount = fieldCount;
    return 0;
}

void destroy_form(MenuData *data)
{
    if (data == nullptr || data->form == nullptr)
        return;
    unpost_form(data->form);
    // The sub-window was derived for the form alone; freeing the form leaves it behind.
    WINDOW *sub = form_sub(data->form);
    WINDOW *win = form_win(data->form);
    free_form(data->form);
    data->form = nullptr;
    if (sub != nullptr && sub != win && sub != stdscr)
        delwin(sub);
    free_fields(data->fields, data->fieldCount);
    data->fieldCount = 0;
}

// After a resize (or the size notice that stood in for the window) the menu
// behind the form is drawn again through its redraw hook. The form is posted
// first, since posting clears the form's window (the owner's rows above the
// field too), and its field is shown again over the redraw with the text typed
// so far and the cursor where it was.
static void redraw_form_screen(MenuData *data, bool overflowed)
{
    FORM *form = data->form;
    // The library keeps the typed text in the field's buffer only once it
    // validates the field; without this a repost would show the old text.
    int column = text_column(form);
    form_driver(form, REQ_VALIDATION);
    unpost_form(form);
    if (should_window_be_resized(data->win, MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS))
        reset_window_before_resizing(data);
    post_form(form);
    if (data->draw != nullptr)
        data->draw(data);
    redisplay_current_field(form, column);
    if (overflowed)
        say_field_full(data);
    print_form_control_msg(data);
    wrefresh(data->win);
}

void form_loop(MenuData *data, bool arrowsBetweenFields)
{
    if (data == nullptr || data->form == nullptr || data->win == nullptr)
        return;
    FORM *form = data->form;
    WINDOW *win = data->win;

    curs_set(1);
    form_driver(form, REQ_END_LINE);
    wrefresh(win);

    bool finished = false;
    bool overflowed = false;
    while (!finished) {
        int key = read_menu_key(win);
        // The terminal is gone: keep what was typed, as Enter does, rather than
        // spin on errors.
        FormKeyAction action =
            key == ERR ? FormKeyAction::Finish : form_key_action(key, arrowsBetweenFields);
        int result = E_OK;
        switch (action) {
        case FormKeyAction::Finish:
            if (overflowed && key != ERR) {
                say_field_full(data); // the field holds less than was typed
                break;
            }
            // Leaving the field and coming back makes the library store the edited text.
            form_driver(form, REQ_NEXT_FIELD);
            form_driver(form, REQ_PREV_FIELD);
            finished = true;
            break;
        case FormKeyAction::Clear:
            result = form_driver(form, REQ_CLR_FIELD);
            break;
        case FormKeyAction::DeletePrevious: {
            FIELD *field = current_field(form);
            int fieldRow = 0;
            int fieldCol = 0;
            int ignored = 0;
            if (field != nullptr &&
                field_info(field, &ignored, &ignored, &fieldRow, &fieldCol, &ignored, &ignored) ==
                    E_OK &&
                form_backspace_deletes(getcurx(win), fieldCol, hidden_cols_left(form)))
                result = form_driver(form, REQ_DEL_PREV);
            else
                result = E_REQUEST_DENIED;
            break;
        }
        case FormKeyAction::DeleteChar:
            result = form_driver(form, REQ_DEL_CHAR);
            break;
        case FormKeyAction::Left:
            form_driver(form, REQ_LEFT_CHAR);
            break;
        case FormKeyAction::Right:
            form_driver(form, REQ_RIGHT_CHAR);
            break;
        case FormKeyAction::NextField:
            form_driver(form, REQ_NEXT_FIELD);
            form_driver(form, REQ_END_LINE);
            break;
        case FormKeyAction::PrevField:
            form_driver(form, REQ_PREV_FIELD);
            form_driver(form, REQ_END_LINE);
            break;
        case FormKeyAction::Ignore:
            break;
        case FormKeyAction::Redraw:
            redraw_form_screen(data, overflowed);
            break;
        case FormKeyAction::PassOn:
            result = form_driver(form, key);
            break;
        }
        bool wasOverflowed = overflowed;
        overflowed = form_overflow_after(overflowed, action, form_key_is_text(key), result == E_OK);
        if (overflowed && action == FormKeyAction::PassOn)
            say_field_full(data);
        else if (wasOverflowed && !overflowed)
            clear_menu_msg(data);
    }

    curs_set(0);
}

void print_form_control_msg(MenuData *data)
{
    if (data == nullptr)
        return;
    move(CONTROL_LINE_ROW, 0);
    clrtoeol();
    mvprintw(CONTROL_LINE_ROW, 0, "%s", data->formControlMsg);
    refresh();
}
