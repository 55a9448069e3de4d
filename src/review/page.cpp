/*
 * Builds the review of one game as a single HTML string and writes it to disk. WriteReviewPage
 * gets the whole text from ReviewPage, which joins the pieces the helpers make from a const
 * review; the helpers keep no state between calls. Board, graph, move list and script data are
 * tied together by a step number: step 0 is the position before the first ply, step k the one
 * after ply k, so the move that led to step k is plies[k - 1]. Player names and record fields pass
 * through Escaped, while markup made here is joined as it stands.
 */
#include "review/page.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "platform/format.h"
#include "review/page_assets.h"

namespace orv::review {
namespace {

// The style (page.css) and the script (page.js) are built in from their
// files through the generated page_assets.h.

std::string Escaped(const std::string& text) {
  // Working on one input character at a time keeps the & of an entity just written from being
  // escaped again.
  std::string out;
  // The bytes are read as unsigned so that those of a UTF-8 name, 0x80 and up, are not negative
  // where char is signed; the test c < 0x20 would then turn them into spaces.
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += (c < 0x20 || c == 0x7f) ? ' ' : static_cast<char>(c);
    }
  }
  return out;
}

// Keeps what follows the last slash, or the whole path when there is none, and hands it to
// ShortenMiddle. The result is still plain text, which the caller escapes.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return ShortenMiddle(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string MoveName(Square move) { return move == kNoMove ? "pass" : SquareName(move); }

// Moves in playing order with one space between them and a pass written out, as in "E6 pass C3".
// An empty line gives an empty string.
std::string LineText(const std::vector<Square>& line) {
  std::string text;
  for (Square m : line) {
    if (!text.empty()) text += ' ';
    text += MoveName(m);
  }
  return text;
}

// A value in discs for the page: whole discs when exact, else two decimals.
std::string Value(double v, bool exact) { return FormatSigned(v, exact ? 0 : 2); }

std::string LostCell(int lost) {
  const char* kind = LossClass(lost);
  // Returns before `kind` is used: below an inaccuracy the class is empty and would leave a bare
  // "lost-" in the markup.
  if (lost <= 0) return "<td class=\"num\">0</td>";
  return std::string("<td class=\"num lost-") + kind + "\">" + std::to_string(lost) + "</td>";
}

// One board of 64 cells, A1 first, row by row; `marks` gives a cell a class.
std::string BoardCells(const Board& board, Square last, Square played, Square best) {
  // Cells are written row by row from a1, the order PositionText uses for its characters, so the
  // two can be matched by index. The marks are independent: a cell that is both played and best
  // gets both classes. The page's main board passes kNoMove for all three, a mistake's board only
  // for `last`.
  std::string html;
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 8; ++column) {
      const Square s{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
      const Cell cell = board.at(column, row);
      std::string classes = "cell";
      if (s == last) classes += " last";
      if (s == played) classes += " played";
      if (s == best) classes += " best";
      html += "<div class=\"" + classes + "\" data-square=\"" + LowerSquareName(s) +
              "\" data-disc=\"" +
              (cell == kBlack   ? "black"
               : cell == kWhite ? "white"
                                : "empty") +
              "\"></div>";
    }
  return html;
}

// A board with its coordinates: the files a-h above, the ranks 1-8 at the
// left; `attributes` go on the grid of cells.
std::string BoardHtml(const std::string& attributes, const std::string& cells) {
  // The ranks run from 1 downwards because BoardCells writes row 1 first; the two orders have to
  // change together.
  std::string files, ranks;
  for (int i = 0; i < 8; ++i) {
    files += std::string("<span>") + char('a' + i) + "</span>";
    ranks += std::string("<span>") + char('1' + i) + "</span>";
  }
  return "<div class=\"coords\"><div class=\"files\" aria-hidden=\"true\">" + files +
         "</div><div class=\"ranks\" aria-hidden=\"true\">" + ranks + "</div><div " + attributes +
         ">" + cells + "</div></div>";
}

// Gives 64 characters, where the square in column c and row r stands at index (r - 1) * 8 + c - 1.
// For c4 that is 3 * 8 + 2 = 26.
std::string PositionText(const Board& board) {
  std::string text;
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 8; ++column) {
      const Cell c = board.at(column, row);
      text += c == kBlack ? 'x' : c == kWhite ? 'o' : '-';
    }
  return text;
}

// The JSON of the steps: the position after ply k, the move of ply k, and
// who moves next with the analysis' best move there.
std::string StepsJson(const GameReview& review, int shown) {
  // The array holds shown + 1 entries, one for the start and one after each shown ply. Its strings
  // are joined without JSON escaping, which works because they are built from fixed words, numbers
  // and move names; free text such as a player's name would need escaping before it could be
  // added.
  std::string json = "[";
  for (int k = 0; k <= shown; ++k) {
    // The position after ply k is the one before the next move, so it is taken from plies[k]; the
    // last step has no next ply to ask and uses the final board.
    const Board& board = k < shown ? review.plies[k].before : review.finalBoard;
    std::string played, last, toMove, best, bestText;
    if (k > 0) {
      const PlyReview& r = review.plies[k - 1];
      played = std::to_string(r.number) + ". " + SideName(r.side) + " " + MoveName(r.move);
      // A pass keeps its number and side in `played` but leaves `last` empty, as there is no
      // square to mark.
      if (r.move != kNoMove) {
        last = LowerSquareName(r.move);
        // A given move shows no loss even if one is recorded, in line with the move list and the
        // totals per side.
        if (!r.given && r.lost > 0) played += " (lost " + std::to_string(r.lost) + ")";
        if (r.given) played += " (given)";
        if (r.bookMove) played += " (book)";
        if (r.leftBook) played += " (left the book)";
      }
    }
    std::string note;
    // Only an unfinished game names a side to move at the last step. In a finished one `toMove`,
    // `best` and `note` stay empty there.
    if (k == shown && !review.finished) {
      toMove = review.toMove == kBlack ? "Black" : "White";
      note = "The game is unfinished here.";
    }
    if (k < shown) {
      const PlyReview& r = review.plies[k];
      toMove = r.side == kBlack ? "Black" : "White";
      if (r.move != kNoMove) {
        // This is the best move in the position on the board, the one for ply k + 1, while
        // `played` above tells of ply k.
        best = LowerSquareName(r.best);
        bestText = SquareName(r.best) + " " + Value(r.bestValue, r.exact);
        if (r.bestFromBook) bestText += " (book)";
      } else {
        bestText = "pass";
      }
    }
    json += std::string(k ? ",\n" : "\n") + "{\"b\":\"" + PositionText(board) + "\",\"played\":\"" +
            played + "\",\"last\":\"" + last + "\",\"toMove\":\"" + toMove + "\",\"best\":\"" +
            best + "\",\"bestText\":\"" + bestText + "\"" +
            (note.empty() ? "" : ",\"note\":\"" + note + "\"") + "}";
  }
  return json + "]";
}

// The value graph for black in discs: the exact phase shaded, a point per
// step (data-ply), the moves that lost `minLost` discs or more marked by
// the side that played them (data-side; black's filled, white's a ring).
// The margins leave room for the larger labels of a phone-sized window.
std::string GraphSvg(const GameReview& review, int shown, int minLost) {
  // The polyline and the points read values[0] to values[shown], so BlackValues has to give at
  // least shown + 1 entries.
  const std::vector<double> values = BlackValues(review);
  constexpr double kWidth = 720, kHeight = 260, kLeft = 46, kRight = 10, kTop = 12, kBottom = 30;
  // The scale starts at 16 discs either way, so that small swings in a close game do not fill the
  // graph. It grows in steps of 8 to hold the largest value and stops at 64: a value of -19.5
  // gives ceil(19.5 / 8) * 8 = 24.
  double top = 16;
  for (int k = 0; k <= shown && k < static_cast<int>(values.size()); ++k)
    top = std::max(top, std::ceil(std::fabs(values[k]) / 8) * 8);
  top = std::min(top, 64.0);
  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  // Steps are spread evenly over the plot's width. With no ply shown the division by `shown` is
  // skipped and the single point sits on the left edge.
  auto x = [&](int k) { return kLeft + (shown ? plotW * k / shown : 0); };
  // SVG's y grows downwards, so the value is subtracted from the middle. The plot is 260 - 12 - 30
  // = 218 high, which puts +top at 12, zero at 121 and -top at 230; values beyond the scale are
  // held at its edge.
  auto y = [&](double v) {
    return kTop + plotH / 2 - std::clamp(v, -top, top) * (plotH / 2) / top;
  };
  auto num = [](double v) { return FormatReal(v, 0, 1); };
  std::string svg = "<svg class=\"graph\" viewBox=\"0 0 " + num(kWidth) + " " + num(kHeight) +
                    "\" role=\"img\" aria-label=\"value for black in discs, ply by ply\">";
  // Ply n is the stretch from point n - 1 to point n, so the shading starts one step before
  // exactFrom. Zero means there is no exact phase to shade.
  if (review.exactFrom && review.exactFrom <= shown)
    svg += "<rect class=\"exact\" x=\"" + num(x(review.exactFrom - 1)) + "\" y=\"" + num(kTop) +
           "\" width=\"" + num(x(shown) - x(review.exactFrom - 1)) + "\" height=\"" + num(plotH) +
           "\"><title>exact from ply " + std::to_string(review.exactFrom) + "</title></rect>";
  // The book's moves shaded, run by run.
  for (int k = 1; k <= shown; ++k) {
    // Only the first ply of a run gets past this test; later plies of the same run are already
    // covered by its rectangle.
    if (!review.plies[k - 1].bookMove || (k > 1 && review.plies[k - 2].bookMove)) continue;
    // `end` is a ply number, so plies[end] is the ply after it. With plies 1 to 6 from the book, k
    // = 1 moves `end` up to 6 and the rectangle runs from x(0) to x(6).
    int end = k;
    while (end < shown && review.plies[end].bookMove) ++end;
    svg += "<rect class=\"book\" x=\"" + num(x(k - 1)) + "\" y=\"" + num(kTop) + "\" width=\"" +
           num(x(end) - x(k - 1)) + "\" height=\"" + num(plotH) + "\"><title>book moves, plies " +
           std::to_string(k) + "-" + std::to_string(end) + "</title></rect>";
  }
  for (double v : {top, top / 2, 0.0, -top / 2, -top}) {
    svg += "<line class=\"axis" + std::string(v == 0 ? " zero" : "") + "\" x1=\"" + num(kLeft) +
           "\" x2=\"" + num(kWidth - kRight) + "\" y1=\"" + num(y(v)) + "\" y2=\"" + num(y(v)) +
           "\"/>";
    svg += "<text class=\"axis-label\" x=\"" + num(kLeft - 5) + "\" y=\"" + num(y(v)) +
           "\" dy=\".35em\" text-anchor=\"end\">" + FormatSigned(v, 0) + "</text>";
  }
  for (int k = 0; k <= shown; k += 10)
    svg += "<text class=\"axis-label\" x=\"" + num(x(k)) + "\" y=\"" + num(kHeight - 6) +
           "\" text-anchor=\"middle\">" + std::to_string(k) + "</text>";
  // Whose the values are: above the zero line black is ahead.
  svg += "<text class=\"ahead\" x=\"" + num(kLeft + 6) + "\" y=\"" + num(kTop + 4) +
         "\" dy=\".8em\">black ahead</text><text class=\"ahead\" x=\"" + num(kLeft + 6) +
         "\" y=\"" + num(kTop + plotH - 4) + "\">white ahead</text>";
  // Where each side left the book: a dashed line at its move.
  for (Side s : {kBlack, kWhite}) {
    // Zero means the side has no such ply. The line stands at the point after the move, whose
    // square is read from plies[left - 1].
    const int left = LeftBookPly(review, s);
    if (!left || left > shown) continue;
    svg += std::string("<line class=\"left-book\" data-left-book=\"") + SideName(s) + "\" x1=\"" +
           num(x(left)) + "\" x2=\"" + num(x(left)) + "\" y1=\"" + num(kTop) + "\" y2=\"" +
           num(kTop + plotH) + "\"><title>" + SideName(s) + " left the book at ply " +
           std::to_string(left) + " (" + SquareName(review.plies[left - 1].move) +
           ")</title></line>";
  }
  // The cursor starts at step 0, where the page opens, and has an id so that it can be found. It
  // comes before the curve and the points because SVG paints in document order, which keeps it
  // beneath them.
  svg += "<line id=\"cursor\" class=\"cursor\" x1=\"" + num(x(0)) + "\" x2=\"" + num(x(0)) +
         "\" y1=\"" + num(kTop) + "\" y2=\"" + num(kTop + plotH) + "\"/>";
  svg += "<polyline points=\"";
  for (int k = 0; k <= shown; ++k) svg += (k ? " " : "") + num(x(k)) + "," + num(y(values[k]));
  svg += "\"/>";
  for (int k = 0; k <= shown; ++k) {
    // Step 0 has no move behind it, so `r` is null there; the title's k == 0 case and the test in
    // `mistake` keep it from being read.
    const PlyReview* r = k > 0 ? &review.plies[k - 1] : nullptr;
    // The same test with the same `minLost` picks the listed mistakes in ReviewPage, so the marked
    // points and the list agree.
    const bool mistake = r && IsMistake(*r, minLost);
    std::string title = k == 0 ? "start" : std::to_string(k) + ". " + MoveName(r->move);
    title += ": black " + FormatSigned(values[k], 2);
    if (mistake)
      title += ", " + std::string(SideName(r->side)) + " lost " + std::to_string(r->lost);
    svg += "<circle data-ply=\"" + std::to_string(k) + "\"" +
           (mistake ? std::string(" class=\"mistake ") + SideName(r->side) + "\" data-side=\"" +
                          SideName(r->side) + "\" r=\"5\""
                    : std::string(" r=\"2.5\"")) +
           " cx=\"" + num(x(k)) + "\" cy=\"" + num(y(values[k])) + "\"><title>" + Escaped(title) +
           "</title></circle>";
  }
  return svg + "</svg>";
}

std::string MoveListHtml(const GameReview& review, int shown) {
  std::string html =
      "<div class=\"moves\"><table><thead><tr><th class=\"num\">#</th><th>side</th><th>move</th>"
      "<th class=\"num\">value</th><th>best</th><th class=\"num\">lost</th></tr></thead><tbody>";
  // Row k shows ply k + 1, and its data-goto leads to the position after that move.
  for (int k = 0; k < shown; ++k) {
    const PlyReview& r = review.plies[k];
    // A book move and the move that left the book carry a tag.
    const std::string book = r.bookMove   ? " data-book=\"move\""
                             : r.leftBook ? " data-book=\"left\""
                                          : "";
    const std::string tag =
        r.bookMove   ? "<span class=\"tag\" title=\"a book move\">book</span>"
        : r.leftBook ? "<span class=\"tag left\" title=\"left the book\">left the book</span>"
                     : "";
    html += "<tr data-goto=\"" + std::to_string(k + 1) + "\"" + book +
            (r.given ? " class=\"given\"" : "") + "><td class=\"num\">" + std::to_string(r.number) +
            "</td><td>" + SideName(r.side) + "</td><td>" + MoveName(r.move) + tag + "</td>";
    if (r.move == kNoMove) {
      // A pass has no value, best move or loss. Three empty cells keep the row at the header's six
      // columns.
      html += "<td></td><td></td><td></td>";
    } else {
      html += "<td class=\"num\">" + Value(r.playedValue, r.exact) + "</td><td>" +
              SquareName(r.best) + " " + Value(r.bestValue, r.exact) + "</td>" +
              (r.given ? "<td class=\"num\">given</td>" : LostCell(r.lost));
    }
    html += "</tr>";
  }
  return html + "</tbody></table></div>";
}

// Whose values a mistake's details show.
std::string ValuesNote(const PlyReview& r) {
  // The order of the tests matters. Exact values need no depth; without a book value the review's
  // own depth tells all; with one, depth 0 leaves the book as the only source, and a greater depth
  // means the table mixes both.
  if (r.exact) return "Exact values";
  const std::string depth = std::to_string(r.depth);
  if (!r.bestFromBook) return "Search to depth " + depth;
  const std::string book = "the book's searches to depth " + std::to_string(r.bestDepth);
  if (r.depth == 0) return "The moves the book knows, valued by " + book;
  return "Marked book: valued by " + book + "; the others by the review's search to depth " + depth;
}

std::string MistakeHtml(const PlyReview& r) {
  const double playedValue = r.playedValue;
  // The order keys sort upwards as decimals, worst loss first and ties by ply. A loss of 12 at ply
  // 7 gives 988.107, a loss of 4 at ply 7 gives 996.107. Adding 100 keeps the ply at three digits:
  // a plain .7 would sort after .12.
  std::string html = "<article class=\"mistake\" data-mistake-ply=\"" + std::to_string(r.number) +
                     "\" data-lost-order=\"" + std::to_string(1000 - r.lost) + "." +
                     std::to_string(100 + r.number) + "\" data-game-order=\"" +
                     std::to_string(r.number) + "\">";
  // Leads to the step before the move, the position of the small board below, where the move list
  // leads to the step after it.
  html += "<h3 data-goto=\"" + std::to_string(r.number - 1) + "\">" + std::to_string(r.number) +
          ". " + SideName(r.side) + " " + SquareName(r.move) + " — <span class=\"lost-" +
          LossClass(r.lost) + "\" data-class=\"" + LossClass(r.lost) + "\">" + LossClass(r.lost) +
          ", " + std::to_string(r.lost) + " disc" + (r.lost == 1 ? "" : "s") + " lost</span></h3>";
  html += BoardHtml("class=\"board mini\"", BoardCells(r.before, kNoMove, r.move, r.best));
  html += "<p>Best line (" + Value(r.bestValue, r.exact) + "): <span class=\"line\" data-line>" +
          LineText(r.line) + "</span></p>";
  html += "<p>Played (" + Value(playedValue, r.exact) +
          "): <span class=\"line\" data-played-line>" + LineText(r.playedLine) + "</span></p>";
  html +=
      "<table class=\"alternatives\"><thead><tr><th>move</th><th class=\"num\">value</th>"
      "<th class=\"num\">vs best</th></tr></thead><tbody>";
  // The first alternative is the yardstick for the "vs best" column, so the list has to come best
  // first. The other value only keeps front() from being called on an empty list, for which no row
  // is written.
  const double best = r.alternatives.empty() ? r.bestValue : r.alternatives.front().value;
  for (const MoveDiscs& m : r.alternatives) {
    // The played move is tested first, so if it is also `best` the row is styled as played.
    const char* kind = m.move == r.move   ? " class=\"played\""
                       : m.move == r.best ? " class=\"best\""
                                          : "";
    html += std::string("<tr data-move=\"") + LowerSquareName(m.move) + "\"><td" + kind + ">" +
            SquareName(m.move) + (m.move == r.move ? " (played)" : "") +
            (m.fromBook ? "<span class=\"tag\">book</span>" : "") + "</td><td class=\"num\">" +
            Value(m.value, r.exact) + "</td><td class=\"num\">" + Value(m.value - best, r.exact) +
            "</td></tr>";
  }
  html += "</tbody></table>";
  html += "<p class=\"note\">" + ValuesNote(r) + ", in discs for " + SideName(r.side) +
          ".</p></article>";
  return html;
}

// A side without a recorded name is called by its colour. The name is returned unescaped, and the
// callers escape it once they have joined it with other text.
std::string PlayerName(const GameReview& review, Side side) {
  const std::string& name = side == kBlack ? review.info.black : review.info.white;
  return name.empty() ? (side == kBlack ? "Black" : "White") : name;
}

std::string SettingsText(const ReviewLimits& limits, bool bookUsed) {
  std::string text = "exact from " + std::to_string(limits.exactEmpties) +
                     " empty squares; before that the analysis engine's search over the learned "
                     "evaluation ";
  // A time limit takes the place of the depth: with seconds above 0 the depth is not mentioned.
  if (limits.seconds > 0)
    text += "for " + FormatReal(limits.seconds, 0, 2) + " s a ply";
  else
    text += "to depth " + std::to_string(limits.depth);
  if (bookUsed) text += "; the opening book's values where it has the positions";
  return text;
}

std::string SidesHtml(const GameReview& review) {
  // The classes' headers give their ranges (data-min, data-max; a blunder's
  // has no top), the same words as the moves' labels.
  auto classHead = [](const char* name, const char* plural, int from, int to) {
    // `to` = 0 stands for a class without a top. The mistake class gets 4 and 9 and reads "4–9";
    // the blunder class gets 10 and 0 and reads "10+", with 64, the number of squares, as its
    // data-max.
    const std::string range =
        std::to_string(from) + (to ? "–" + std::to_string(to) : std::string("+"));
    return std::string("<th class=\"num\" data-class=\"") + name + "\" data-min=\"" +
           std::to_string(from) + "\" data-max=\"" + std::to_string(to ? to : 64) + "\">" + plural +
           "<br><span class=\"range\">" + range + "</span></th>";
  };
  std::string html =
      "<table class=\"sides\"><thead><tr><th>side</th><th>player</th><th class=\"num\">discs "
      "lost</th>" +
      classHead("inaccuracy", "inaccuracies", kInaccuracyDiscs, kMistakeDiscs - 1) +
      classHead("mistake", "mistakes", kMistakeDiscs, kBlunderDiscs - 1) +
      classHead("blunder", "blunders", kBlunderDiscs, 0) + "</tr></thead><tbody>";
  for (Side s : {kBlack, kWhite}) {
    int lost = 0, counts[3] = {0, 0, 0};
    for (const PlyReview& r : review.plies) {
      // Passes, the other side's moves and given opening moves count for nobody.
      if (r.move == kNoMove || r.side != s || r.given) continue;
      lost += r.lost;
      // The highest class is tested first, so a move counts once. Losses of 3, 4 and 12 add up to
      // 19 discs and give one inaccuracy, one mistake and one blunder.
      if (r.lost >= kBlunderDiscs)
        ++counts[2];
      else if (r.lost >= kMistakeDiscs)
        ++counts[1];
      else if (r.lost >= kInaccuracyDiscs)
        ++counts[0];
    }
    html += std::string("<tr data-side=\"") + SideName(s) + "\"><td>" + SideName(s) + "</td><td>" +
            Escaped(PlayerName(review, s)) + "</td><td class=\"num\" data-lost>" +
            std::to_string(lost) + "</td><td class=\"num\">" + std::to_string(counts[0]) +
            "</td><td class=\"num\">" + std::to_string(counts[1]) + "</td><td class=\"num\">" +
            std::to_string(counts[2]) + "</td></tr>";
  }
  html += "</tbody></table>";
  if (!review.finished) {
    html += "<p data-fixed-from=\"0\">The game is unfinished: it has no result to be fixed.</p>";
  } else {
    // The size test comes first because a fixedFrom past the last ply must not be used as an
    // index. A fixedFrom that falls on a pass is worded the same way, as there is no move to name.
    // For a finished game fixedFrom has to be at least 1.
    const bool lastMove = review.fixedFrom > static_cast<int>(review.plies.size()) ||
                          review.plies[review.fixedFrom - 1].move == kNoMove;
    html += "<p data-fixed-from=\"" + std::to_string(review.fixedFrom) +
            "\">The result was fixed " +
            (lastMove ? std::string("only by the last move.")
                      : "from ply " + std::to_string(review.fixedFrom) + " on.") +
            "</p>";
  }
  html += "<p class=\"note\">Every move that lost discs by its class: inaccuracy " +
          std::to_string(kInaccuracyDiscs) + "–" + std::to_string(kMistakeDiscs - 1) +
          ", mistake " + std::to_string(kMistakeDiscs) + "–" + std::to_string(kBlunderDiscs - 1) +
          ", blunder " + std::to_string(kBlunderDiscs) +
          " or more, the labels of the moves above. Given opening plies count for nobody.</p>";
  return html;
}

}  // namespace

// The thresholds are tried from the top down, as the first that fits decides: 10 is a blunder, 9 a
// mistake, 3 an inaccuracy, and 0 gives the empty string.
const char* LossClass(int lost) {
  return lost >= kBlunderDiscs      ? "blunder"
         : lost >= kMistakeDiscs    ? "mistake"
         : lost >= kInaccuracyDiscs ? "inaccuracy"
                                    : "";
}

std::string ReviewPage(const GameReview& review, int minLost) {
  // This one count goes to the graph, the move list and the steps, so that a step number means the
  // same position in all three.
  const int shown = PlayedPlyCount(review);
  const std::string black = PlayerName(review, kBlack), white = PlayerName(review, kWhite);
  StabilityFeatures counts;
  CountDiscs(review.finalBoard, counts);
  std::string book = BookSummary(review);  // empty when the game never met the book
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF. The test for empty comes first since there is no first letter to change.
  if (!book.empty()) book[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(book[0])));

  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<link rel=\"icon\" href=\"data:,\">";
  // An empty `book` switches off everything about the book: this extra style, its paragraph in the
  // header, its part of the settings and its entries in the legend.
  html += "<title>" + Escaped(black + " – " + white) + ": review</title><style>\n" +
          std::string(kPageCss) + (book.empty() ? "" : std::string(kPageBookCss)) +
          "</style></head><body>\n";
  html += "<header><h1>" + Escaped(black) + " (black) – " + Escaped(white) + " (white)</h1>";
  const std::string discs = "black " + std::to_string(counts.black.Discs) + " : white " +
                            std::to_string(counts.white.Discs);
  // The opening tag is left unfinished here, and both branches close it with their own ">", so
  // that the unfinished game can add its attribute first.
  html += "<p class=\"meta\" id=\"result\"" +
          std::string(
              review.finished
                  ? ">Result: " + discs + " (black " + FormatSigned(review.finalScore, 0) + ")"
                  : " data-unfinished>Unfinished after ply " + std::to_string(review.plies.size()) +
                        ": " + discs + " on the board, " + SideName(review.toMove) + " to move") +
          (review.info.noResultLine ? "; the record has no result line" : "") + "</p>";
  // Joins those fields the record has, with a dot between them, and escapes the whole at the end.
  // With none of them the paragraph is left out.
  std::string when;
  if (!review.info.result.empty()) when += "Recorded result: " + review.info.result;
  if (!review.info.date.empty())
    when += (when.empty() ? "" : " · ") + ("Date: " + review.info.date);
  if (!review.info.clock.empty())
    when += (when.empty() ? "" : " · ") + ("Clock: " + review.info.clock);
  if (!when.empty()) html += "<p class=\"meta\">" + Escaped(when) + "</p>";
  html += "<p class=\"meta\">" + Escaped(review.info.format) + " " +
          Escaped(BaseName(review.record.fileName)) + "; " +
          Escaped(SettingsText(review.limits, !book.empty())) + "; values in discs</p>";
  if (!book.empty())
    html += "<p class=\"meta\" id=\"book\" data-left-black=\"" +
            std::to_string(LeftBookPly(review, kBlack)) + "\" data-left-white=\"" +
            std::to_string(LeftBookPly(review, kWhite)) + "\">" + Escaped(book) + ".</p>";
  html += "</header>\n";

  // The board is written at step 0, so the page shows the start even before its script runs. With
  // no ply shown there is no plies[0] to read, and the final board is used.
  html += "<div class=\"layout\"><section aria-label=\"board\">" +
          BoardHtml("class=\"board\" id=\"board\"",
                    BoardCells(shown ? review.plies[0].before : review.finalBoard, kNoMove, kNoMove,
                               kNoMove)) +
          "<p class=\"status\" id=\"status\" aria-live=\"polite\"></p>"
          "<div class=\"controls\"><button data-step=\"start\" aria-label=\"start\">«</button>"
          "<button data-step=\"-1\" aria-label=\"back one ply\">◀</button>"
          "<button data-step=\"1\" aria-label=\"forward one ply\">▶</button>"
          "<button data-step=\"end\" aria-label=\"end\">»</button></div>"
          "<p class=\"note noprint\">← → step a ply, Home and End jump; click a move or a point "
          "of the graph.</p></section>\n";
  // A fragment cut off inside the class attribute; the legend completes it once with "black" and
  // once with "white".
  const std::string key =
      "<svg class=\"key\" viewBox=\"0 0 14 14\" aria-hidden=\"true\"><circle class=\"mistake ";
  html +=
      "<section><h2>Value for black in discs</h2>" + GraphSvg(review, shown, minLost) +
      "<p class=\"note legend\" id=\"legend\">The graph is for black: above the middle line "
      "black is ahead, below it white. Marked, the moves that lost " +
      std::to_string(minLost) + " discs or more: <span data-legend=\"black\">" + key +
      "black\" cx=\"7\" cy=\"7\" r=\"5\"/></svg> black's</span>, <span data-legend=\"white\">" +
      key + "white\" cx=\"7\" cy=\"7\" r=\"5\"/></svg> white's</span>. Shaded: the exact phase." +
      (book.empty() ? ""
                    : " <span data-legend=\"book\"><svg class=\"key book\" viewBox=\"0 0 14 14\" "
                      "aria-hidden=\"true\"><rect class=\"book\" x=\"1\" y=\"1\" width=\"12\" "
                      "height=\"12\"/></svg> the book's moves</span>, <span "
                      "data-legend=\"left-book\"><svg class=\"key\" viewBox=\"0 0 14 14\" "
                      "aria-hidden=\"true\"><line class=\"left-book\" x1=\"7\" x2=\"7\" y1=\"0\" "
                      "y2=\"14\"/></svg> where a side left the book</span>.") +
      "</p>"
      "<h2>Moves</h2><p class=\"note\" id=\"moves-view\">Values in discs for the side that "
      "moved (+ good for it), unlike the graph, which is for black.</p>" +
      MoveListHtml(review, shown) + "</section></div>\n";

  // The pointers refer into review.plies, which stays unchanged while the page is built.
  std::vector<const PlyReview*> mistakes;
  for (const PlyReview& r : review.plies)
    if (IsMistake(r, minLost)) mistakes.push_back(&r);
  // The stable sort keeps equal losses in game order. That is the order the data-lost-order keys
  // give, and it fits the "worst first" button being the one pressed at the start.
  std::stable_sort(mistakes.begin(), mistakes.end(),
                   [](const PlyReview* a, const PlyReview* b) { return a->lost > b->lost; });
  html += "<section><h2 id=\"mistakes-heading\" data-min-lost=\"" + std::to_string(minLost) +
          "\">Moves that lost " + std::to_string(minLost) + " discs or more (" +
          std::to_string(mistakes.size()) + ")</h2>";
  if (mistakes.empty()) {
    html += "<p>None.</p>";
  } else {
    html +=
        "<div class=\"order\"><button data-order=\"data-lost-order\" aria-pressed=\"true\">"
        "worst first</button><button data-order=\"data-game-order\" aria-pressed=\"false\">"
        "in game order</button></div>";
  }
  html += "<div class=\"mistakes\" id=\"mistake-list\">";
  for (const PlyReview* r : mistakes) html += MistakeHtml(*r);
  html += "</div></section>\n<section><h2>Per side</h2>" + SidesHtml(review) + "</section>\n";
  // The steps are data, which a browser does not run because of their type. They and the page's
  // elements stand before the script, so it finds them all when it runs.
  html += "<script type=\"application/json\" id=\"steps\">" + StepsJson(review, shown) +
          "</script>\n<script>\n" + std::string(kPageJs) + "</script>\n</body></html>\n";
  return html;
}

bool WriteReviewPage(const GameReview& review, int minLost, const std::string& path,
                     std::string& error) {
  // The page is complete before the file is opened, because opening with "wb" empties a file that
  // is already there.
  const std::string page = ReviewPage(review, minLost);
  // Cleared so that a zero after a failure means the library gave no reason; EIO then stands in
  // for it.
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  // The flush brings out errors of data still in the buffer, such as a full disk, while errno can
  // still tell the reason.
  const bool written =
      std::fwrite(page.data(), 1, page.size(), f) == page.size() && std::fflush(f) == 0;
  // Kept before fclose, which may change errno.
  const int code = errno;
  // fclose stands first in the test so that the file is closed after a failed write too. The
  // write's error is reported before that of closing.
  if (std::fclose(f) != 0 || !written) {
    error = std::strerror(code != 0 ? code : errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

}  // namespace orv::review
