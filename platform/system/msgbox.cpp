/*
 * Passes each message box to the installed handler, or to standard error when there is none, and
 * returns the handler's answer unchanged.
 */
#include "platform/system/msgbox.h"

#include <cstdio>

MsgBoxHandler msgbox_handler = nullptr;

// The buttons are not consulted, and null strings print as empty lines.
int msgbox_stderr(const char* text, const char* title, MsgButtons, int default_answer) {
    std::fprintf(stderr, "%s\n%s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
    return default_answer;
}

int msgbox_show(const char* text, const char* title, MsgButtons buttons, int default_answer) {
    MsgBoxHandler handler = msgbox_handler ? msgbox_handler : msgbox_stderr;
    return handler(text, title, buttons, default_answer);
}

void debug_output(const char* text) {
    if (!text) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}
