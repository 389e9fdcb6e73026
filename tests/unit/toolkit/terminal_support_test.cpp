// Which fault a terminal the menus cannot run on has, and the line that tells the
// user what to do about it.
#include "toolkit/terminal_setup.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const char *const CUP = "\x1b[%i%p1%d;%p2%dH";

TEST(TerminalSupport, AMissingEntryIsAnUnknownTypeNotAMissingCapability)
{
    // Each row pairs whether a terminfo entry was found with its cursor-addressing string. Without
    // an entry the result is UnknownType even when a usable string is passed; with an entry, a
    // null or empty string gives NoCursorMovement.
    const struct {
        const char *name;
        bool entryFound;
        const char *cup;
        TerminalSupport support;
    } cases[] = {
        {"entry with cursor addressing", true, CUP, TerminalSupport::Usable},
        {"no entry on this host", false, nullptr, TerminalSupport::UnknownType},
        {"no entry, whatever else is said", false, CUP, TerminalSupport::UnknownType},
        {"entry without cursor addressing", true, nullptr, TerminalSupport::NoCursorMovement},
        {"entry with it cancelled", true, "", TerminalSupport::NoCursorMovement},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminal_support_from(c.entryFound, c.cup), c.support);
    }
}

TEST(TerminalSupport, RefusalNamesTermAndWhatToDo)
{
    // 256 bytes holds each whole message below, so none of them is cut.
    char line[256];
    format_terminal_refusal(line, sizeof line, TerminalSupport::UnknownType, "xterm-kitty");
    EXPECT_STREQ(line, "ERROR: the terminal type TERM=xterm-kitty is unknown on this host (no "
                       "terminfo entry). Start orim_ui with TERM=xterm-256color. Exiting.");
    format_terminal_refusal(line, sizeof line, TerminalSupport::NoCursorMovement, "dumb");
    EXPECT_STREQ(line,
                 "ERROR: orim_ui needs a terminal with cursor movement (TERM=dumb). Exiting.");
    // A null TERM is printed as nothing after "TERM=", not refused.
    format_terminal_refusal(line, sizeof line, TerminalSupport::NoCursorMovement, nullptr);
    EXPECT_STREQ(line, "ERROR: orim_ui needs a terminal with cursor movement (TERM=). Exiting.");
    // A TERM longer than the line is cut, never written past it.
    std::string longTerm(400, 'x');
    // Only 64 of the buffer's 256 bytes are offered, so the 400-character TERM must be cut to 63
    // characters plus the terminating null.
    format_terminal_refusal(line, 64, TerminalSupport::UnknownType, longTerm.c_str());
    EXPECT_EQ(std::string(line).size(), 63u);
}

} // namespace
