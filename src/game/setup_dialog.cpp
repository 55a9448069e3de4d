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

// A typed number is the whole line, blanks around it aside. A whole number is
// an optional sign and digits; false when the line holds anything else.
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

// A time limit is a plain decimal number of minutes: an optional sign, digits
// with at most one decimal point; no exponent, comma, infinity or NaN. Its
// seconds must fit the move record's time field (width 8, two decimals),
// which also keeps every time budget finite. A limit that would be written as
// -0.00 (such as -0) counts as 0.
bool ParseMinutes(const std::string& line, double& minutes) {
  std::string text = Trimmed(line);
  size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  bool digit = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  double parsed = std::strtod(text.c_str(), nullptr);
  // The field shows the seconds rounded to hundredths, so the bounds apply to
  // that rounded value (the first test keeps llround in range).
  const double seconds = parsed * 60;
  if (!(seconds > 2 * kMinTimeLimit && seconds < 2 * kMaxTimeLimit)) return false;
  const long long hundredths = std::llround(seconds * 100);
  if (hundredths > std::llround(kMaxTimeLimit * 100) ||
      hundredths < std::llround(kMinTimeLimit * 100))
    return false;
  if (hundredths == 0 && parsed <= 0) parsed = 0;
  minutes = parsed;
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

double ReadMinutes() {
  double value = 0;
  if (!ParseMinutes(ReadNumberLine(), value)) RunTimeError(kInvalidNumericFormat);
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

// The opponent's name goes into record lines as typed, so a control
// character (a CR would split the line, an escape would drive the terminal)
// is refused: the question is asked again in white. Bytes from 0x80 up stay.
bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::string ReadName(const std::string& question) {
  ConsoleColour(kColourGreen);
  ConsoleWrite(question);
  ConsoleColour(kColourWhite);
  for (;;) {
    std::string name = ConsoleReadLine();
    if (!HasControlCharacter(name)) return name;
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

    settings.opponentName = CutText(ReadName("Zadejte jmeno hrace : "));

    ConsoleColour(kColourGreen);
    ConsoleWrite("Zadejte casovy limit na partii v minutach : ");
    ConsoleColour(kColourWhite);
    settings.timeLimit = ReadMinutes() * 60;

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
