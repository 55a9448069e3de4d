/*
 * Small parsers and printers for words, numbers, squares and lines, which the record readers build
 * on. ParseWhole and ParseNumber share NumberShaped as a first gate, then require the C conversion
 * to use up the whole text. No function here keeps state between calls.
 */
#include "records/record_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace orv {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

namespace {

// strtoll and strtod skip leading blanks and stop at a NUL: a number field
// starts with a sign, a digit or a point and holds no control byte.
bool NumberShaped(const std::string& text) {
  if (text.empty()) return false;
  const char first = text[0];
  if (!(std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '+' ||
        first == '.'))
    return false;
  for (char c : text)
    if (std::iscntrl(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool ParseWhole(const std::string& text, long long lo, long long hi, long long& value) {
  if (!NumberShaped(text)) return false;
  // strtoll tells overflow only through errno, which it never clears itself. Note that value is
  // written even when the range test then fails.
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  return end == text.c_str() + text.size() && errno == 0 && value >= lo && value <= hi;
}

bool ParseNumber(const std::string& text, double& value) {
  if (!NumberShaped(text)) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // isfinite refuses "1e400", which overflows to infinity, and "+inf", which NumberShaped lets
  // through.
  return end == text.c_str() + text.size() && std::isfinite(value);
}

std::string Visible(const std::string& text, size_t limit) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // The limit counts bytes of the input: a newline uses one of them but prints as the four
  // characters "\x0a".
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

VertexKind ParseVertex(const std::string& text, Square& square) {
  const std::string t = Lower(text);
  if (t == "pass" || t == "pa") {
    square = kNoMove;
    return VertexKind::kPass;
  }
  if (t.size() < 2 || t.size() > 3 || t[0] < 'a' || t[0] > 'z') return VertexKind::kMalformed;
  for (size_t i = 1; i < t.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return VertexKind::kMalformed;
  const int column = t[0] - 'a' + 1;
  // At most two digits remain, so atoi cannot overflow. "j5" gives column 10 and is off the board;
  // square then keeps its old value.
  const int row = std::atoi(t.c_str() + 1);
  if (column > 8 || row < 1 || row > 8) return VertexKind::kOffBoard;
  square = Square{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
  return VertexKind::kSquare;
}

std::string GtpVertex(Square square) { return square == kNoMove ? "PASS" : SquareName(square); }

std::string TranscriptSquare(Square square) {
  return square == kNoMove ? "pa" : LowerSquareName(square);
}

bool ReadInputLine(std::FILE* in, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    // Set before the newline test, so an empty line still returns true and only the end of the
    // input returns false.
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool WriteOutput(std::FILE* out, const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // The flush stands first so that it runs even after a short write.
  return std::fflush(out) == 0 && written;
}

}  // namespace orv
