#include "review/page.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "platform/format.h"

namespace orv::review {
namespace {

// The page's style: two columns on a wide window, one on a phone, and a
// print form without the controls.
const char* const kStyle = R"css(
:root { --ink: #1d1d1f; --muted: #666; --line: #ccc; --felt: #2e7d4f; --mark: #f2c12e;
        --best: #3b82f6; --bad: #c62828; }
* { box-sizing: border-box; }
body { margin: 0; padding: 1rem; font: 15px/1.45 system-ui, sans-serif; color: var(--ink);
       background: #fafafa; overflow-wrap: anywhere; }
h1 { font-size: 1.35rem; margin: 0 0 .25rem; }
h2 { font-size: 1.1rem; margin: 1.25rem 0 .5rem; border-bottom: 1px solid var(--line); }
h3 { font-size: 1rem; margin: 0 0 .4rem; }
.meta { color: var(--muted); margin: 0; }
.layout { display: grid; grid-template-columns: minmax(260px, 420px) 1fr; gap: 1.25rem;
          align-items: start; }
.board { display: grid; grid-template-columns: repeat(8, 1fr); aspect-ratio: 1;
         background: var(--felt); border: 3px solid #1b4d30; gap: 1px; padding: 1px;
         -webkit-print-color-adjust: exact; print-color-adjust: exact; }
.cell { position: relative; background: var(--felt); outline: 1px solid #1b4d30; }
.cell::after { content: ""; position: absolute; inset: 12%; border-radius: 50%; }
.cell[data-disc="black"]::after { background: #111; }
.cell[data-disc="white"]::after { background: #f5f5f5; box-shadow: inset 0 0 0 1px #999; }
.cell.last { box-shadow: inset 0 0 0 3px var(--mark); }
.cell.played { box-shadow: inset 0 0 0 3px var(--bad); }
.cell.best::before { content: ""; position: absolute; inset: 38%; border-radius: 50%;
                     background: var(--best); z-index: 1; }
.cell[data-disc="empty"].best::before { inset: 30%; }
.status { margin: .5rem 0; min-height: 2.9em; }
.controls { display: flex; gap: .4rem; }
.controls button, .order button { flex: 1; font-size: 1.1rem; padding: .35rem; border-radius: 6px;
                   border: 1px solid var(--line); background: #fff; cursor: pointer; }
.graph { width: 100%; height: auto; background: #fff; border: 1px solid var(--line); }
.graph .exact { fill: #e8eef8; }
.graph .axis { stroke: #bbb; stroke-width: 1; }
.graph .zero { stroke: #888; }
.graph text { font-size: 11px; fill: var(--muted); }
.graph polyline { fill: none; stroke: #333; stroke-width: 1.5; }
.graph circle { fill: #333; cursor: pointer; }
.graph circle.mistake { fill: var(--bad); }
.graph .cursor { stroke: var(--best); stroke-width: 2; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; padding: .15rem .4rem; border-bottom: 1px solid #eee; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
.moves { position: relative; max-height: 26rem; overflow-y: auto; border: 1px solid var(--line); background: #fff; }
.moves tr[data-goto] { cursor: pointer; }
.moves tr.current { background: #fff3c4; }
.moves tr.given td { color: var(--muted); }
.lost-inaccuracy { color: #a66b00; }
.lost-mistake { color: #d84315; }
.lost-blunder { color: var(--bad); font-weight: 600; }
.mistakes { display: grid; grid-template-columns: repeat(auto-fill, minmax(300px, 1fr));
            gap: 1rem; }
.mistake { background: #fff; border: 1px solid var(--line); border-radius: 8px; padding: .75rem;
           break-inside: avoid; }
.mistake .board { max-width: 220px; margin: .3rem 0; }
.mistake h3 { cursor: pointer; }
.line { font-family: ui-monospace, monospace; }
.alternatives td.played { color: var(--bad); }
.alternatives td.best { color: var(--best); }
.order { display: flex; gap: .4rem; max-width: 24rem; margin-bottom: .6rem; }
.order button[aria-pressed="true"] { background: #e8eef8; }
.note { color: var(--muted); font-size: .9rem; }
@media (max-width: 720px) {
  body { padding: .6rem; }
  .layout { grid-template-columns: 1fr; }
  .moves { max-height: 18rem; }
}
@media print {
  body { background: #fff; padding: 0; font-size: 11pt; }
  .controls, .order, .noprint { display: none; }
  .layout { grid-template-columns: 8cm 1fr; }
  .moves { max-height: none; overflow: visible; border: 0; }
  .mistakes { grid-template-columns: 1fr 1fr; }
  .mistake { border-color: #999; }
  h2 { break-after: avoid; }
}
)css";

// The page's script: the steps come from the JSON block `steps`; the board,
// the status line, the move list and the graph's cursor follow the step.
const char* const kScript = R"js(
(function () {
  "use strict";
  var steps = JSON.parse(document.getElementById("steps").textContent);
  var board = document.getElementById("board");
  var cells = board.querySelectorAll("[data-square]");
  var status = document.getElementById("status");
  var cursor = document.getElementById("cursor");
  var rows = document.querySelectorAll(".moves tr[data-goto]");
  var discs = { x: "black", o: "white", "-": "empty" };
  var at = 0;
  function show(k) {
    at = Math.max(0, Math.min(steps.length - 1, k));
    var s = steps[at], black = 0, white = 0;
    for (var i = 0; i < 64; ++i) {
      var c = cells[i], d = discs[s.b[i]];
      c.setAttribute("data-disc", d);
      c.classList.toggle("last", c.getAttribute("data-square") === s.last);
      c.classList.toggle("best", c.getAttribute("data-square") === s.best);
      if (d === "black") ++black;
      if (d === "white") ++white;
    }
    var text = "Ply " + at + " of " + (steps.length - 1);
    if (s.played) text += ": " + s.played;
    text += ". Black " + black + ", white " + white + ". ";
    text += s.toMove ? s.toMove + " to move" + (s.bestText ? ", best " + s.bestText : "") + "."
                     : "Game over.";
    status.textContent = text;
    board.setAttribute("data-ply", String(at));
    for (var r = 0; r < rows.length; ++r) {
      var current = rows[r].getAttribute("data-goto") === String(at);
      rows[r].classList.toggle("current", current);
      if (current) {
        var box = rows[r].closest(".moves");
        box.scrollTop = rows[r].offsetTop - box.clientHeight / 2;
      }
    }
    if (cursor) {
      var p = document.querySelector(".graph circle[data-ply='" + at + "']");
      if (p) { cursor.setAttribute("x1", p.getAttribute("cx")); cursor.setAttribute("x2", p.getAttribute("cx")); }
    }
  }
  document.addEventListener("keydown", function (e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    var to = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: steps.length - 1 }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    show(to);
  });
  document.addEventListener("click", function (e) {
    var t = e.target.closest("[data-goto], .graph [data-ply], button[data-step]");
    if (!t) return;
    if (t.hasAttribute("data-step")) {
      var step = t.getAttribute("data-step");
      show(step === "start" ? 0 : step === "end" ? steps.length - 1 : at + Number(step));
    } else {
      show(Number(t.getAttribute(t.hasAttribute("data-goto") ? "data-goto" : "data-ply")));
      if (t.closest(".mistake")) board.scrollIntoView({ block: "nearest" });
    }
  });
  var list = document.getElementById("mistake-list");
  document.querySelectorAll(".order button").forEach(function (b) {
    b.addEventListener("click", function () {
      var key = b.getAttribute("data-order");
      var items = Array.prototype.slice.call(list.children);
      items.sort(function (x, y) { return Number(x.getAttribute(key)) - Number(y.getAttribute(key)); });
      items.forEach(function (m) { list.appendChild(m); });
      document.querySelectorAll(".order button").forEach(function (o) {
        o.setAttribute("aria-pressed", String(o === b));
      });
    });
  });
  show(0);
})();
)js";

std::string Escaped(const std::string& text) {
  std::string out;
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

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return ShortenMiddle(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string MoveName(Square move) { return move == kNoMove ? "pass" : SquareName(move); }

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
  if (lost <= 0) return "<td class=\"num\">0</td>";
  return std::string("<td class=\"num lost-") + kind + "\">" + std::to_string(lost) + "</td>";
}

// One board of 64 cells, A1 first, row by row; `marks` gives a cell a class.
std::string BoardCells(const Board& board, Square last, Square played, Square best) {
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
  std::string json = "[";
  for (int k = 0; k <= shown; ++k) {
    const Board& board = k < shown ? review.plies[k].before : review.finalBoard;
    std::string played, last, toMove, best, bestText;
    if (k > 0) {
      const PlyReview& r = review.plies[k - 1];
      played = std::to_string(r.number) + ". " + SideName(r.side) + " " + MoveName(r.move);
      if (r.move != kNoMove) {
        last = LowerSquareName(r.move);
        if (!r.given && r.lost > 0) played += " (lost " + std::to_string(r.lost) + ")";
        if (r.given) played += " (given)";
      }
    }
    if (k < shown) {
      const PlyReview& r = review.plies[k];
      toMove = r.side == kBlack ? "Black" : "White";
      if (r.move != kNoMove) {
        best = LowerSquareName(r.best);
        bestText = SquareName(r.best) + " " + Value(r.bestValue, r.exact);
      } else {
        bestText = "pass";
      }
    }
    json += std::string(k ? ",\n" : "\n") + "{\"b\":\"" + PositionText(board) + "\",\"played\":\"" +
            played + "\",\"last\":\"" + last + "\",\"toMove\":\"" + toMove + "\",\"best\":\"" +
            best + "\",\"bestText\":\"" + bestText + "\"}";
  }
  return json + "]";
}

// The value graph for black in discs: the exact phase shaded, a point per
// step (data-ply), the mistakes marked.
std::string GraphSvg(const GameReview& review, int shown, int minLost) {
  const std::vector<double> values = BlackValues(review);
  constexpr double kWidth = 720, kHeight = 260, kLeft = 34, kRight = 10, kTop = 12, kBottom = 22;
  double top = 16;
  for (int k = 0; k <= shown && k < static_cast<int>(values.size()); ++k)
    top = std::max(top, std::ceil(std::fabs(values[k]) / 8) * 8);
  top = std::min(top, 64.0);
  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  auto x = [&](int k) { return kLeft + (shown ? plotW * k / shown : 0); };
  auto y = [&](double v) {
    return kTop + plotH / 2 - std::clamp(v, -top, top) * (plotH / 2) / top;
  };
  auto num = [](double v) { return FormatReal(v, 0, 1); };
  std::string svg = "<svg class=\"graph\" viewBox=\"0 0 " + num(kWidth) + " " + num(kHeight) +
                    "\" role=\"img\" aria-label=\"value for black in discs, ply by ply\">";
  if (review.exactFrom && review.exactFrom <= shown)
    svg += "<rect class=\"exact\" x=\"" + num(x(review.exactFrom - 1)) + "\" y=\"" + num(kTop) +
           "\" width=\"" + num(x(shown) - x(review.exactFrom - 1)) + "\" height=\"" + num(plotH) +
           "\"><title>exact from ply " + std::to_string(review.exactFrom) + "</title></rect>";
  for (double v : {top, top / 2, 0.0, -top / 2, -top}) {
    svg += "<line class=\"axis" + std::string(v == 0 ? " zero" : "") + "\" x1=\"" + num(kLeft) +
           "\" x2=\"" + num(kWidth - kRight) + "\" y1=\"" + num(y(v)) + "\" y2=\"" + num(y(v)) +
           "\"/>";
    svg += "<text x=\"" + num(kLeft - 4) + "\" y=\"" + num(y(v) + 4) + "\" text-anchor=\"end\">" +
           FormatSigned(v, 0) + "</text>";
  }
  for (int k = 0; k <= shown; k += 10)
    svg += "<text x=\"" + num(x(k)) + "\" y=\"" + num(kHeight - 6) + "\" text-anchor=\"middle\">" +
           std::to_string(k) + "</text>";
  svg += "<line id=\"cursor\" class=\"cursor\" x1=\"" + num(x(0)) + "\" x2=\"" + num(x(0)) +
         "\" y1=\"" + num(kTop) + "\" y2=\"" + num(kTop + plotH) + "\"/>";
  svg += "<polyline points=\"";
  for (int k = 0; k <= shown; ++k) svg += (k ? " " : "") + num(x(k)) + "," + num(y(values[k]));
  svg += "\"/>";
  for (int k = 0; k <= shown; ++k) {
    const PlyReview* r = k > 0 ? &review.plies[k - 1] : nullptr;
    const bool mistake = r && IsMistake(*r, minLost);
    std::string title = k == 0 ? "start" : std::to_string(k) + ". " + MoveName(r->move);
    title += ": black " + FormatSigned(values[k], 2);
    if (mistake)
      title += ", " + std::string(SideName(r->side)) + " lost " + std::to_string(r->lost);
    svg += "<circle data-ply=\"" + std::to_string(k) + "\"" +
           (mistake ? " class=\"mistake\" r=\"5\"" : " r=\"2.5\"") + " cx=\"" + num(x(k)) +
           "\" cy=\"" + num(y(values[k])) + "\"><title>" + Escaped(title) + "</title></circle>";
  }
  return svg + "</svg>";
}

std::string MoveListHtml(const GameReview& review, int shown) {
  std::string html =
      "<div class=\"moves\"><table><thead><tr><th class=\"num\">#</th><th>side</th><th>move</th>"
      "<th class=\"num\">value</th><th>best</th><th class=\"num\">lost</th></tr></thead><tbody>";
  for (int k = 0; k < shown; ++k) {
    const PlyReview& r = review.plies[k];
    html += "<tr data-goto=\"" + std::to_string(k + 1) + "\"" +
            (r.given ? " class=\"given\"" : "") + "><td class=\"num\">" + std::to_string(r.number) +
            "</td><td>" + SideName(r.side) + "</td><td>" + MoveName(r.move) + "</td>";
    if (r.move == kNoMove) {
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

std::string MistakeHtml(const PlyReview& r) {
  const double playedValue = r.playedValue;
  std::string html = "<article class=\"mistake\" data-mistake-ply=\"" + std::to_string(r.number) +
                     "\" data-lost-order=\"" + std::to_string(1000 - r.lost) + "." +
                     std::to_string(100 + r.number) + "\" data-game-order=\"" +
                     std::to_string(r.number) + "\">";
  html += "<h3 data-goto=\"" + std::to_string(r.number - 1) + "\">" + std::to_string(r.number) +
          ". " + SideName(r.side) + " " + SquareName(r.move) + " — <span class=\"lost-" +
          LossClass(r.lost) + "\">" + LossClass(r.lost) + ", " + std::to_string(r.lost) + " disc" +
          (r.lost == 1 ? "" : "s") + " lost</span></h3>";
  html += "<div class=\"board mini\">" + BoardCells(r.before, kNoMove, r.move, r.best) + "</div>";
  html += "<p>Best line (" + Value(r.bestValue, r.exact) + "): <span class=\"line\" data-line>" +
          LineText(r.line) + "</span></p>";
  html += "<p>Played (" + Value(playedValue, r.exact) +
          "): <span class=\"line\" data-played-line>" + LineText(r.playedLine) + "</span></p>";
  html +=
      "<table class=\"alternatives\"><thead><tr><th>move</th><th class=\"num\">value</th>"
      "<th class=\"num\">vs best</th></tr></thead><tbody>";
  const double best = r.alternatives.empty() ? r.bestValue : r.alternatives.front().value;
  for (const MoveDiscs& m : r.alternatives) {
    const char* kind = m.move == r.move   ? " class=\"played\""
                       : m.move == r.best ? " class=\"best\""
                                          : "";
    html += std::string("<tr data-move=\"") + LowerSquareName(m.move) + "\"><td" + kind + ">" +
            SquareName(m.move) + (m.move == r.move ? " (played)" : "") + "</td><td class=\"num\">" +
            Value(m.value, r.exact) + "</td><td class=\"num\">" + Value(m.value - best, r.exact) +
            "</td></tr>";
  }
  html += "</tbody></table>";
  html += "<p class=\"note\">" +
          std::string(r.exact ? "Exact values" : "Search to depth " + std::to_string(r.depth)) +
          ", in discs for " + SideName(r.side) + ".</p></article>";
  return html;
}

std::string PlayerName(const GameReview& review, Side side) {
  const std::string& name = side == kBlack ? review.info.black : review.info.white;
  return name.empty() ? (side == kBlack ? "Black" : "White") : name;
}

std::string SettingsText(const ReviewLimits& limits) {
  std::string text = "exact from " + std::to_string(limits.exactEmpties) +
                     " empty squares; before that the analysis engine's search over the learned "
                     "evaluation ";
  if (limits.seconds > 0)
    text += "for " + FormatReal(limits.seconds, 0, 2) + " s a ply";
  else
    text += "to depth " + std::to_string(limits.depth);
  return text;
}

std::string SidesHtml(const GameReview& review) {
  std::string html =
      "<table class=\"sides\"><thead><tr><th>side</th><th>player</th><th class=\"num\">discs "
      "lost</th><th class=\"num\">inaccuracies</th><th class=\"num\">mistakes</th><th "
      "class=\"num\">blunders</th></tr></thead><tbody>";
  for (Side s : {kBlack, kWhite}) {
    int lost = 0, counts[3] = {0, 0, 0};
    for (const PlyReview& r : review.plies) {
      if (r.move == kNoMove || r.side != s || r.given) continue;
      lost += r.lost;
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
  const bool lastMove = review.fixedFrom > static_cast<int>(review.plies.size()) ||
                        review.plies[review.fixedFrom - 1].move == kNoMove;
  html += "<p data-fixed-from=\"" + std::to_string(review.fixedFrom) + "\">The result was fixed " +
          (lastMove ? std::string("only by the last move.")
                    : "from ply " + std::to_string(review.fixedFrom) + " on.") +
          "</p>";
  html += "<p class=\"note\">Classes by discs lost: inaccuracy " +
          std::to_string(kInaccuracyDiscs) + "–" + std::to_string(kMistakeDiscs - 1) +
          ", mistake " + std::to_string(kMistakeDiscs) + "–" + std::to_string(kBlunderDiscs - 1) +
          ", blunder " + std::to_string(kBlunderDiscs) +
          " or more. Given opening plies count for nobody.</p>";
  return html;
}

}  // namespace

const char* LossClass(int lost) {
  return lost >= kBlunderDiscs      ? "blunder"
         : lost >= kMistakeDiscs    ? "mistake"
         : lost >= kInaccuracyDiscs ? "inaccuracy"
                                    : "";
}

std::string ReviewPage(const GameReview& review, int minLost) {
  const int shown = PlayedPlyCount(review);
  const std::string black = PlayerName(review, kBlack), white = PlayerName(review, kWhite);
  StabilityFeatures counts;
  CountDiscs(review.finalBoard, counts);
  const BitPosition end = ToBits(review.finalBoard, kBlack);
  const bool over = LegalMoves(end.own, end.opp) == 0 && LegalMoves(end.opp, end.own) == 0;

  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<link rel=\"icon\" href=\"data:,\">";
  html += "<title>" + Escaped(black + " – " + white) + ": review</title><style>" + kStyle +
          "</style></head><body>\n";
  html += "<header><h1>" + Escaped(black) + " (black) – " + Escaped(white) + " (white)</h1>";
  html += "<p class=\"meta\" id=\"result\">" + std::string(over ? "Result" : "Unfinished") +
          ": black " + std::to_string(counts.black.Discs) + " : white " +
          std::to_string(counts.white.Discs) + " (black " + FormatSigned(review.finalScore, 0) +
          ")</p>";
  std::string when;
  if (!review.info.result.empty()) when += "Recorded result: " + review.info.result;
  if (!review.info.date.empty())
    when += (when.empty() ? "" : " · ") + ("Date: " + review.info.date);
  if (!review.info.clock.empty())
    when += (when.empty() ? "" : " · ") + ("Clock: " + review.info.clock);
  if (!when.empty()) html += "<p class=\"meta\">" + Escaped(when) + "</p>";
  html += "<p class=\"meta\">" + Escaped(review.info.format) + " " +
          Escaped(BaseName(review.record.fileName)) + "; " + Escaped(SettingsText(review.limits)) +
          "; values in discs</p></header>\n";

  html +=
      "<div class=\"layout\"><section aria-label=\"board\"><div class=\"board\" id=\"board\">" +
      BoardCells(shown ? review.plies[0].before : review.finalBoard, kNoMove, kNoMove, kNoMove) +
      "</div><p class=\"status\" id=\"status\" aria-live=\"polite\"></p>"
      "<div class=\"controls\"><button data-step=\"start\" aria-label=\"start\">«</button>"
      "<button data-step=\"-1\" aria-label=\"back one ply\">◀</button>"
      "<button data-step=\"1\" aria-label=\"forward one ply\">▶</button>"
      "<button data-step=\"end\" aria-label=\"end\">»</button></div>"
      "<p class=\"note noprint\">← → step a ply, Home and End jump; click a move or a point "
      "of the graph.</p></section>\n";
  html += "<section><h2>Value for black in discs</h2>" + GraphSvg(review, shown, minLost) +
          "<p class=\"note\">Shaded: the exact phase. Red: mistakes of " + std::to_string(minLost) +
          " discs or more.</p><h2>Moves</h2>" + MoveListHtml(review, shown) + "</section></div>\n";

  std::vector<const PlyReview*> mistakes;
  for (const PlyReview& r : review.plies)
    if (IsMistake(r, minLost)) mistakes.push_back(&r);
  std::stable_sort(mistakes.begin(), mistakes.end(),
                   [](const PlyReview* a, const PlyReview* b) { return a->lost > b->lost; });
  html += "<section><h2>Mistakes of " + std::to_string(minLost) + " discs or more (" +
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
  html += "<script type=\"application/json\" id=\"steps\">" + StepsJson(review, shown) +
          "</script>\n<script>" + kScript + "</script>\n</body></html>\n";
  return html;
}

bool WriteReviewPage(const GameReview& review, int minLost, const std::string& path,
                     std::string& error) {
  const std::string page = ReviewPage(review, minLost);
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  const bool written =
      std::fwrite(page.data(), 1, page.size(), f) == page.size() && std::fflush(f) == 0;
  const int code = errno;
  if (std::fclose(f) != 0 || !written) {
    error = std::strerror(code != 0 ? code : errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

}  // namespace orv::review
