#include "game/setup_dialog.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/position_entry.h"
#include "platform/console.h"
#include "platform/format.h"
#include "platform/palette.h"
#include "platform/runtime_error.h"
#include "platform/search_log.h"

namespace orv {
namespace {

constexpr size_t kMaxText = 255;

std::string Trimmed(const std::string& line) {
  const char* blanks = " \t\r";
  size_t first = line.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  size_t last = line.find_last_not_of(blanks);
  return line.substr(first, last - first + 1);
}

// A typed number is the whole line, blanks around it aside: an optional sign
// and digits for a whole number; plain decimal notation for a real (no
// hexadecimal, infinity or NaN). False when the line holds anything else.
bool ParseWholeNumber(const std::string& line, long long& value) {
  std::string text = Trimmed(line);
  size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t j = i; j < text.size(); ++j)
    if (text[j] < '0' || text[j] > '9') return false;
  errno = 0;
  char* end = nullptr;
  long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0') return false;
  value = parsed;
  return true;
}

bool ParseRealNumber(const std::string& line, double& value) {
  std::string text = Trimmed(line);
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
      return false;
    }
  }
  if (!digit) return false;
  errno = 0;
  char* end = nullptr;
  double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// Reads a number typed after a prompt. A blank line is passed over (the
// operator simply pressed Enter too early); anything else must be a number.
std::string ReadNumberLine() {
  for (;;) {
    std::string text = Trimmed(ConsoleReadLine());
    if (!text.empty()) return text;
  }
}

long long ReadWholeNumber(long long low, long long high) {
  long long value = 0;
  if (!ParseWholeNumber(ReadNumberLine(), value) || value < low || value > high)
    RunTimeError(kInvalidNumericFormat);
  return value;
}

double ReadRealNumber() {
  double value = 0;
  if (!ParseRealNumber(ReadNumberLine(), value)) RunTimeError(kInvalidNumericFormat);
  return value;
}

// Asks `question` until the first character of the answer is one of
// `answers`; the question is repeated in white.
char AskLetter(const std::string& question, const std::string& answers) {
  ConsoleColour(kColourGreen);
  ConsoleWrite(question);
  ConsoleColour(kColourWhite);
  for (;;) {
    std::string answer = ConsoleReadLine();
    if (!answer.empty() && answers.find(answer[0]) != std::string::npos) return answer[0];
    ConsoleWrite(question);
  }
}

void WriteTitleLine(const std::string& label, const std::string& value) {
  ConsoleColour(kColourYellow);
  ConsoleWrite(label);
  ConsoleColour(kColourWhite);
  ConsoleWriteLine(value);
}

std::string CutText(std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

// The round number as the program holds it: a signed 16-bit number, or the
// low 8 bits of what was typed (any 32-bit number) for an eight-bit round.
int ReadRound(const Program& program) {
  if (program.eightBitRound) {
    long long typed = ReadWholeNumber(INT32_MIN, INT32_MAX);
    return static_cast<int>(static_cast<unsigned long long>(typed) & 0xFF);
  }
  return static_cast<int>(ReadWholeNumber(INT16_MIN, INT16_MAX));
}

void SetFileNames(GameSettings& settings) {
  std::string stem = "p";
  stem += std::to_string(settings.round);
  settings.moveRecordName = stem + ".txt";
  settings.gameRecordName = stem + ".par";
  settings.searchLogName = stem + ".log";
}

bool RoundFilesExist(const GameSettings& settings) {
  return FileCanBeOpened(settings.searchLogName) || FileCanBeOpened(settings.gameRecordName) ||
         FileCanBeOpened(settings.moveRecordName);
}

}  // namespace

void SetupDialog(const Program& program, GameSettings& settings, Board& board, Side& side) {
  const std::string name = program.name;
  for (;;) {
    settings = GameSettings{};
    ConsoleClear();
    WriteTitleLine("Nazev programu : ", name + " ");
    WriteTitleLine("Autor programu : ", "Ivan Zlatohor ");
    WriteTitleLine("Ucel programu  : ", "program pro hru Othello ");
    WriteTitleLine("Aktualizace    : ", program.versionDate);
    ConsoleWriteLine();

    for (;;) {
      ConsoleColour(kColourGreen);
      ConsoleWrite("Zadejte poradi kola turnaje : ");
      ConsoleColour(kColourWhite);
      settings.round = ReadRound(program);
      SetFileNames(settings);
      if (!program.refusesExistingRound || !RoundFilesExist(settings)) break;
      ConsoleWriteLine("Soubory se zadanym kolem uz existuji!");
    }

    ConsoleColour(kColourGreen);
    ConsoleWrite("Zadejte jmeno hrace : ");
    ConsoleColour(kColourWhite);
    settings.opponentName = CutText(ConsoleReadLine());

    ConsoleColour(kColourGreen);
    ConsoleWrite("Zadejte casovy limit na partii v minutach : ");
    ConsoleColour(kColourWhite);
    settings.timeLimit = ReadRealNumber() * 60;

    char colour = AskLetter("Ma program " + name + " cerne kameny? a/n ", "an");
    if (colour == 'a') {
      settings.matchTitle = CutText(name + " - " + settings.opponentName);
      settings.playerKind[1] = program.kind;
      settings.playerKind[2] = 0;
    } else {
      settings.matchTitle = CutText(settings.opponentName + " - " + name);
      settings.playerKind[1] = 0;
      settings.playerKind[2] = program.kind;
    }

    ConsoleWriteLine();
    ConsoleColour(kColourYellow);
    ConsoleWriteLine("Ma byt sehrana partie         : " + settings.matchTitle);
    ConsoleWriteLine("Partie bude ulozena v souboru : " + settings.moveRecordName);
    ConsoleWriteLine("Casovy limit pro program je   : " + FormatReal(settings.timeLimit, 6, 2) +
                     " sekund ");
    ConsoleWriteLine();
    ConsoleColour(kColourWhite);
    ConsoleWriteLine(
        "Zadate-li pri nasledujicim dotaze pismeno p, muzete zadat libovolnou pocatecni");
    ConsoleWriteLine(
        "pozici. Zkontolujte, prosim, dukladne, zda nastaveni odpovida Vasim pozadavkum. ");

    char answer = AskLetter("Souhlasite s timto nastavenim ? a/n/p/k ", "anpk");
    if (answer == 'k') EndProgram();
    if (answer == 'n') continue;
    if (answer == 'p') {
      EnterPosition(board, side);
      settings.startChoice = 2;
    } else {
      StandardPosition(board, side);
      settings.startChoice = 1;
    }
    break;
  }

  ConsoleWriteLine();
  ConsoleColour(kColourWhite);
  ConsoleWrite("Pro zacatek partie stisknete enter ");
  ConsoleReadLine();

  SearchLog log;
  log.fileName = settings.searchLogName;
  CreateSearchLog(log, std::string("Verze ") + program.versionDate);
}

}  // namespace orv
