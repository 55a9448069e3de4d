/*
 * Reads a start position from the console and repeats the whole entry until it is accepted. Each
 * attempt refills the caller's board from empty, so nothing of a rejected one remains. The side to
 * move is asked for once, after the board is settled.
 */
#include "game/position_entry.h"

#include <string>

#include "game/settings.h"
#include "platform/console.h"
#include "platform/palette.h"
#include "platform/runtime_error.h"

namespace orv {
namespace {

// One entry attempt: eight typed rows into the emptied board, then the echo.
void ReadRows(Board& board) {
  board = Board{};
  for (int r = 1; r <= 8; ++r) {
    ConsoleColour(kColourGreen);
    ConsoleWrite("Zadejte retezec " + std::to_string(r) + ". rady ");
    ConsoleColour(kColourWhite);
    std::string row = ConsoleReadLine();
    if (row.size() > 8) row.resize(8);
    // Characters past the eighth are already cut off, and a short row leaves its remaining cells
    // empty. Typing "xxxbc" as row 4 puts white at (4, 4) and black at (4, 5).
    for (size_t c = 1; c <= row.size(); ++c) {
      if (row[c - 1] == 'b') board.at(r, static_cast<int>(c)) = kWhite;
      if (row[c - 1] == 'c') board.at(r, static_cast<int>(c)) = kBlack;
    }
  }
  ConsoleWriteLine();
  for (int r = 1; r <= 8; ++r) {
    std::string line;
    for (int c = 1; c <= 8; ++c) {
      Cell cell = board.at(r, c);
      line += cell == kBlack ? " c " : cell == kWhite ? " b " : " . ";
    }
    ConsoleWriteLine(line);
  }
  ConsoleWriteLine();
}

}  // namespace

void EnterPosition(Board& board, Side& side) {
  ConsoleClear();
  ConsoleColour(kColourWhite);
  ConsoleWriteLine("Zadejte po radach aktualni pozici : ");
  ConsoleWriteLine("Vzdy zadate retezec delky " + std::to_string(8) +
                   " ktery bude obsahovat znaky b,c,x ");
  ConsoleWriteLine("Bily kamen ... b  Cerny kamen ... c  Prazdne pole ... x ");
  ConsoleWriteLine();

  for (;;) {
    ReadRows(board);
    ConsoleColour(kColourGreen);
    ConsoleWrite("Souhlasite s nastavenou pozici? a/n/k ");
    ConsoleColour(kColourWhite);
    int key = ConsoleReadKey();
    ConsoleWrite(std::string(1, static_cast<char>(key)));
    ConsoleWriteLine();
    if (key == 'k') EndProgram();
    // Any key other than "n" and "k" accepts the position, not just "a".
    if (key != 'n') break;
  }

  ConsoleWriteLine();
  ConsoleColour(kColourGreen);
  ConsoleWrite("Je cerny na tahu ? a/n ");
  // Here too only "a" means yes; every other key gives white the first move.
  side = ConsoleReadKey() == 'a' ? kBlack : kWhite;
}

}  // namespace orv
