#pragma once
// Message boxes and debugger output. Until a window layer installs a graphical handler,
// a box is written to standard error and takes its default answer.

enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore };
enum MsgAnswer : int { MSG_OK = 1, MSG_CANCEL = 2, MSG_ABORT = 3, MSG_RETRY = 4, MSG_IGNORE = 5 };

using MsgBoxHandler = int (*)(const char* text, const char* title, MsgButtons buttons, int default_answer);

// The window layer replaces this; null restores the standard-error form.
extern MsgBoxHandler msgbox_handler;

int msgbox_show(const char* text, const char* title, MsgButtons buttons, int default_answer);
int msgbox_stderr(const char* text, const char* title, MsgButtons buttons, int default_answer);

// Text for an attached debugger; written to standard error.
void debug_output(const char* text);
