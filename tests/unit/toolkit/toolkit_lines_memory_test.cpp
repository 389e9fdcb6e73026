// The help screen and the scroll window read whole files into line arrays; every
// line and the array must be gone when they return. Both run here in-process on a
// curses screen that writes to /dev/null and reads its keys from a pipe, and the
// heap in use is compared before and after.
#include "headless_screen.h"
#include "offline_config.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORIM_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORIM_TEST_ASAN 1
#endif
#ifdef ORIM_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace
{

// Only the sanitizer's allocator counts bytes exactly; the C library's figures also
// move with its free-chunk caches, so the default build skips the comparison.
#ifdef ORIM_TEST_ASAN
size_t heap_in_use()
{
    return __sanitizer_get_current_allocated_bytes();
}
#define SKIP_WITHOUT_EXACT_HEAP_COUNT()
#else
size_t heap_in_use()
{
    return 0;
}
#define SKIP_WITHOUT_EXACT_HEAP_COUNT()                                                            \
    GTEST_SKIP() << "heap bytes are counted exactly only in the sanitizer build"
#endif

class ScreenFromPipe : public HeadlessScreen
{
protected:
    void SetUp() override
    {
        // A terminal without colours: curses keeps the colour sequences it has
        // formatted, and filling that store over the first runs would count as
        // growth of the heap.
        open_screen(ScreenKeys::Pipe, "vt100");
        if (HasFatalFailure())
            return;

        std::string text;
        for (int i = 0; i < 500; ++i)
            text += "[H2]line " + std::to_string(i) + ' ' +
                    std::string(static_cast<size_t>(i % 300), 'w') + '\n';
        path_ = files_.write("lines.txt", text);
    }

    scratch::Folder files_;
    std::string path_;
};

const std::string DOWN = "\033OB";
const std::string UP = "\033OA";

TEST_F(ScreenFromPipe, ScrollWindowFreesEveryLine)
{
    SKIP_WITHOUT_EXACT_HEAP_COUNT();
    // The first run lets curses and the allocator's caches settle; the second,
    // identical one must then give back exactly what it took.
    size_t inUse[3] = {};
    for (size_t &bytes : inUse) {
        bytes = heap_in_use();
        int count = 0;
        queue_keys(DOWN + DOWN + UP + "q");
        ASSERT_EQ(display_scroll_window("Lines", "Heading", path_.c_str(), &count), 0);
        EXPECT_EQ(count, 500);
    }
    EXPECT_EQ(inUse[2], inUse[1]);
    EXPECT_EQ(heap_in_use(), inUse[2]);
}

TEST_F(ScreenFromPipe, HelpScreenFreesEveryLine)
{
    SKIP_WITHOUT_EXACT_HEAP_COUNT();
    MenuData help = {};
    help.win = win_;
    size_t inUse[3] = {};
    for (size_t &bytes : inUse) {
        bytes = heap_in_use();
        queue_keys(DOWN + DOWN + DOWN + UP + "q");
        ASSERT_EQ(display_help_scroll_window(&help, path_.c_str()), 0);
    }
    EXPECT_EQ(inUse[2], inUse[1]);
    EXPECT_EQ(heap_in_use(), inUse[2]);
}

TEST_F(ScreenFromPipe, MissingFilesAreReportedWithoutReadingAnything)
{
    int count = 7;
    EXPECT_EQ(display_scroll_window("Lines", nullptr, "/nonexistent/list", &count), -1);
    EXPECT_EQ(count, 7);
}

} // namespace
