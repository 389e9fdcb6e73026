// The main menu's tables, drawing and Enter dispatch.
#include "screens/main_menu.h"

#include "common/bounded_copy.h"
#include "screens/driver_menu.h"
#include "screens/main_menu_install.h"
#include "screens/orim_menu.h"
#include "screens/post_menu.h"
#include "screens/pre_menu.h"

// Entries that open a submenu; after the stack options and driver menus the
// install state is recomputed.
enum : int {
    // These values are positions in mainMenuOps. Indices 1, 4 and 6 are " " separators, and 7 is
    // "< INSTALL >".
    MAIN_MENU_PRE_INDEX = 0,
    MAIN_MENU_ORIM_INDEX = 2,
    MAIN_MENU_DRIVER_INDEX = 3,
    MAIN_MENU_POST_INDEX = 5,
};

// Eight labels plus the null end fill all MAIN_MENU_ITEM_COUNT slots.
const char *mainMenuOps[MAIN_MENU_ITEM_COUNT] = {
    "Pre-Install Configuration",  " ", "Orim Options", "Driver Options", " ",
    "Post-Install Configuration", " ", "< INSTALL >",  nullptr,
};

const char *mainMenuDesc[MAIN_MENU_ITEM_COUNT] = {
    "Pre-installation configuration.",
    " ",
    "Set Orim install options.",
    "Set vazire driver install options.",
    " ",
    "Post-installation configuration.",
    " ",
    "Install Orim configuration.",
    nullptr,
};

const MenuProperties mainMenuProperties = {
    "Orim Runfile Installer", // title
    "F1 to exit",             // controlMsg
    8,                        // subRows
    80,                       // subCols
    MAIN_MENU_ITEM_ROW,       // subRow
    1,                        // subCol
    MAIN_MENU_ITEM_COUNT,     // itemCount
};

const MenuItems mainMenuItems = {
    MAIN_MENU_ITEM_COUNT,
    "Main Menu", // not drawn
    mainMenuOps,
    mainMenuDesc,
};

void main_menu_gpu_lines(const GpuList *list, MainMenuGpuLines *out)
{
    // The output is reset first, so when detection did not run the caller draws nothing.
    out->count = 0;
    out->warning = false;
    if (!list->detectionRan)
        return;
    // Detection ran but found nothing, giving one warning line drawn in yellow.
    if (list->count <= 0) {
        orim::copy_text(out->lines[0], "No KAV GPU detected");
        out->count = 1;
        out->warning = true;
        return;
    }
    // The true number of GPUs, even when only the first four were stored.
    int total = list->totalCount > list->count ? list->totalCount : list->count;
    // A single GPU gets one detailed line with no header.
    if (total == 1) {
        const GpuInfo &gpu = list->gpus[0];
        orim::format_text(out->lines[0], "%s (Device: 0x%s, GFX: %s)", gpu.marketingName,
                          gpu.deviceId, gpu.gfxArch);
        out->count = 1;
        return;
    }
    // Capping at MAX_GPUS keeps lines[i + 1] inside the array. Header, shown lines and the "more"
    // line total at most MAX_GPUS + 2, which is MAIN_MENU_MAX_GPU_LINES.
    int shown = list->count < MAX_GPUS ? list->count : MAX_GPUS;
    orim::format_text(out->lines[0], "GPUs: %d detected", total);
    for (int i = 0; i < shown; ++i) {
        const GpuInfo &gpu = list->gpus[i];
        orim::format_text(out->lines[i + 1], "  GPU %d: %s (0x%s, %s)", i + 1, gpu.marketingName,
                          gpu.deviceId, gpu.gfxArch);
    }
    out->count = shown + 1;
    // With 6 reported and 4 shown, this adds "  ... and 2 more not shown", making 6 lines.
    if (total > shown) {
        orim::format_text(out->lines[out->count], "  ... and %d more not shown", total - shown);
        ++out->count;
    }
}

void main_menu_gpu_draw(MenuData *data, int row)
{
    if (g_pConfig == nullptr)
        return;
    // Value-initialised, so count is 0 if nothing is filled in.
    MainMenuGpuLines gpuLines{};
    main_menu_gpu_lines(&g_pConfig->gpuList, &gpuLines);
    // Yellow only for the no-GPU notice; every GPU line is magenta.
    chtype attributes = COLOR_PAIR(gpuLines.warning ? PAIR_YELLOW : PAIR_MAGENTA);
    // A long product name stops at the right border; control bytes from the
    // script show as '?' instead of widening the line.
    wattron(data->win, attributes);
    for (int i = 0; i < gpuLines.count; ++i)
        print_text_to_border(data->win, row + i, MAIN_MENU_GPU_COL, gpuLines.lines[i]);
    wattroff(data->win, attributes);
}

int create_main_menu(MenuData *data, WINDOW *win, OfflineConfig *config)
{
    int result =
        create_menu(data, win, &mainMenuProperties, &mainMenuItems, version_tag(config).text);
    if (result != 0)
        return result;
    set_menu_grey(data->menu, COLOR_PAIR(PAIR_BLUE));
    // "< INSTALL >" starts greyed until set_install_state finds the configuration complete.
    menu_set_item_select(data, MAIN_MENU_INSTALL_INDEX, false);
    return 0;
}

// The stack status on the message line and the install summary beside the items.
static void main_menu_status_draw(MenuData *data)
{
    main_menu_stack_status_draw(data);
    main_menu_install_draw(data);
}

void main_menu_draw(MenuData *data)
{
    // The window is erased before resizing, so nothing from a previous layout survives the redraw.
    werase(data->win);
    resize_and_reposition_window_and_subwindow(data, MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS);
    print_menu_title(data, 1, 0, MAIN_WINDOW_COLS, mainMenuProperties.title, COLOR_PAIR(PAIR_CYAN));
    const char *osName = g_pConfig != nullptr ? g_pConfig->osPrettyName : "";
    print_menu_item_title(data, 3, 2, osName, COLOR_PAIR(PAIR_MAGENTA));
    main_menu_gpu_draw(data, MAIN_MENU_GPU_ROW);
    print_menu_control_msg(data);
    print_version(data);
    main_menu_status_draw(data);
    // The box is drawn last so it overwrites any text that reached the border.
    box(data->win, 0, 0);
}

void handle_key_enter(ITEM *item, MenuData *data, bool *quit, bool *installChosen)
{
    // The menu is unposted while the chosen entry runs and is posted again only after the full
    // redraw at the end.
    unpost_menu(data->menu);
    switch (item != nullptr ? item_index(item) : -1) {
    case MAIN_MENU_INSTALL_INDEX:
        // installEnabled is kept equal to the item's selectability by set_install_state. Both
        // flags are set together so the main loop ends knowing install was chosen.
        if (g_pConfig != nullptr && g_pConfig->installEnabled) {
            *quit = true;
            *installChosen = true;
        }
        break;
    case MAIN_MENU_PRE_INDEX:
        do_pre_menu();
        break;
    case MAIN_MENU_ORIM_INDEX:
        do_orim_menu();
        // The Orim and Driver submenus change what install_state reads, so only they recompute it;
        // the Pre and Post menus do not.
        set_install_state(data);
        break;
    case MAIN_MENU_DRIVER_INDEX:
        do_driver_menu();
        set_install_state(data);
        break;
    case MAIN_MENU_POST_INDEX:
        do_post_menu();
        break;
    default:
        // Separators do nothing.
        break;
    }
    main_menu_draw(data);
    post_menu(data->menu);
}

void main_menu_handle_key(MenuData *data, int key, bool *quit, bool *installChosen)
{
    switch (key) {
    case KEY_RESIZE:
        // The window is reset and redrawn only when its size must change.
        if (should_window_be_resized(data->win, MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS)) {
            reset_window_before_resizing(data);
            main_menu_draw(data);
            post_menu(data->menu);
        }
        break;
    case KEY_F(1):
        *quit = true;
        break;
    case KEY_UP:
        // Moving may land on a " " separator; the skip call moves past it in the same direction.
        menu_driver(data->menu, REQ_UP_ITEM);
        skip_menu_item_up_if_skippable(data->menu);
        break;
    case KEY_DOWN:
        menu_driver(data->menu, REQ_DOWN_ITEM);
        skip_menu_item_down_if_skippable(data->menu);
        break;
    case '\n':
        handle_key_enter(current_item(data->menu), data, quit, installChosen);
        break;
    default:
        break;
    }
    // The description line is redrawn after every key, including keys the switch ignores.
    print_menu_item_selection(data, DESCRIPTION_ROW, DESCRIPTION_COL);
    wrefresh(data->win);
}
