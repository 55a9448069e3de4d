#pragma once
// The text console the program was started from: the setup dialog and the
// position entry. End of input while a line or key is awaited is a run-time
// read error (code 100), never an endless loop of empty answers.

#include <string>
#include <string_view>

namespace orv {

void ConsoleClear();
void ConsoleColour(int colour);  // kColourGreen, kColourYellow or kColourWhite
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text = {});
std::string ConsoleReadLine();  // the line without its end
int ConsoleReadKey();           // one key, no echo (raw mode only while reading)
// On a terminal, ends the line that a prompt left open, so that a message
// written next (a run-time error) stands on a line of its own.
void ConsoleFinishLine();

// True when standard error is a terminal (progress lines go there only then).
bool StandardErrorIsTerminal();

// Tests: take input from `input` and append everything written (colours and
// clears as markers such as "{c14}" and "{clear}") to *output.
void UseScriptedConsole(std::string input, std::string* output);
void UseRealConsole();

}  // namespace orv
