// File names and messages as a terminal shows them. A name may hold any byte but "/" and the
// zero: a newline splits a table row, an escape sequence reaches the terminal, a direction mark
// turns the text around. Output that shows names writes them so that each reads back as exactly
// one name, and messages so that no byte of them is taken as a command by the terminal.
#pragma once

#include <cstddef>
#include <string>

// Length of the UTF-8 sequence at p (at most nLeft bytes), 0 when none starts there: no
// overlong forms, no surrogates, nothing above U+10FFFF.
size_t fnUtf8Length(const unsigned char *p, size_t nLeft);

// szName as it is when every byte shows as itself; else in the shell's $'...' quoting, which
// bash, zsh and ksh read back as the same bytes: control characters, bytes that are no UTF-8,
// C1 controls, direction controls and blanks at either end are written as escapes or inside the
// quotes. A name that itself starts with "$'" is quoted too, so that no name reads as another.
std::string fnShellQuoted(const std::string &szName);

// szText with every control character but the newline and the tab, and every direction
// control, written as an escape (\x1B, \u202E): lines as they are, nothing for the terminal
// to obey.
std::string fnTerminalText(const std::string &szText);

// "caption: text", or "caption: text [answered ANSWER]" for a question (szAnswer not NULL), on
// standard error: the caption, often a file's name, quoted as a name, the text made safe.
void fnTellOnConsole(const char *szCaption, const char *szText, const char *szAnswer);
