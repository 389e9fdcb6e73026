// The text form a menu record may carry, and its key loop.
#ifndef ORIM_TOOLKIT_MENU_FORM_H
#define ORIM_TOOLKIT_MENU_FORM_H

#include "toolkit/menu_data.h"

enum : int { FORM_FIELD_MAX_LENGTH = 100 };

int create_form(MenuData *data, WINDOW *win, int fieldCount, int width, int height, int firstRow,
                int col);
void destroy_form(MenuData *data);
void form_loop(MenuData *data, bool arrowsBetweenFields);
void print_form_control_msg(MenuData *data);

#endif
