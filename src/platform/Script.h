#pragma once
// Scripted runs: `mwclient --script FILE` drives the real window from a small
// script, one command a line ('#' starts a comment):
//   wait SECONDS | key [Ctrl+][Shift+][Alt+]NAME | type TEXT | command ID |
//   click X Y | dblclick X Y | rclick X Y | snapshot FILE.png | quit
// Events keep flowing while a script waits. A script error ends the run with
// a non-zero exit code naming the line.

#include <string>
#include <vector>

namespace platform {

class FrameWnd;

struct ScriptLine {
    int number = 0;        // 1-based line in the file
    std::string verb;
    std::string argument;  // the rest of the line, trimmed (GBK)
};

// Parses a script; false with `error` set ("line N: ...") on a bad line.
bool ParseScript(const std::string& text, std::vector<ScriptLine>& lines, std::string& error);

// Starts running the script file against `frame` once an event loop runs,
// which may be before the frame's window is made: a message shown while it
// is made runs the loop, and the script answers it.
// Turns automation on. Returns false when the file cannot be read or parsed.
bool StartScript(const std::string& path, FrameWnd* frame, std::string& error);

}  // namespace platform
