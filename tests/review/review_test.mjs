// The review page in a real browser: the system's Chromium driven by
// playwright-core. Steps through the game with the keys and checks the board
// against the game replayed here from its transcript, the mistakes against
// the text review, that nothing is logged as an error and that the page asks
// for nothing outside itself; the coordinates of every board, the graph's
// marks by side with their legend, whose values the table and the graph
// show, the classes of the moves listed; then a phone-sized window (no word
// or number broken in a cell, readable axis labels) and a screenshot.
//
// node review_test.mjs CHROMIUM PAGE.html REVIEW.txt SCREENSHOT.png

import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const [executablePath, pagePath, reviewPath, screenshotPath] = process.argv.slice(2);
const failures = [];
const fail = (what) => failures.push(what);

// ---- The game, replayed by the rules from the text review's transcript ----

const review = readFileSync(reviewPath, "utf8").split("\n");
const transcript = review.filter((l) => /^([a-h][1-8]|pa)+$/.test(l)).pop();
if (!transcript) throw new Error("no transcript line in " + reviewPath);

const files = "abcdefgh";
const dirs = [[1, 0], [-1, 0], [0, 1], [0, -1], [1, 1], [1, -1], [-1, 1], [-1, -1]];
// Board: 64 of "black" / "white" / "empty", A1 first, row by row.
function startBoard() {
  const b = Array(64).fill("empty");
  b[3 * 8 + 3] = b[4 * 8 + 4] = "white";
  b[3 * 8 + 4] = b[4 * 8 + 3] = "black";
  return b;
}
function play(board, col, row, side) {
  const other = side === "black" ? "white" : "black";
  const b = board.slice();
  let flipped = 0;
  for (const [dc, dr] of dirs) {
    const run = [];
    let c = col + dc, r = row + dr;
    while (c >= 0 && c < 8 && r >= 0 && r < 8 && b[r * 8 + c] === other) {
      run.push(r * 8 + c);
      c += dc;
      r += dr;
    }
    if (run.length && c >= 0 && c < 8 && r >= 0 && r < 8 && b[r * 8 + c] === side) {
      for (const i of run) b[i] = side;
      flipped += run.length;
    }
  }
  if (board[row * 8 + col] !== "empty" || flipped === 0)
    throw new Error(`illegal ${files[col]}${row + 1} for ${side}`);
  b[row * 8 + col] = side;
  return b;
}
const boards = [startBoard()];
{
  let side = "black";
  for (let i = 0; i < transcript.length; i += 2) {
    const m = transcript.slice(i, i + 2);
    const last = boards[boards.length - 1];
    boards.push(m === "pa" ? last : play(last, files.indexOf(m[0]), Number(m[1]) - 1, side));
    side = side === "black" ? "white" : "black";
  }
}

// The text review's plies: number, move, best move, discs lost.
const plies = [];
for (const line of review) {
  const m = /^\s*(\d+) (black|white)\s+([A-H][1-8])\s.*?(exact|search|book|left the book): best ([A-H][1-8]) .*, lost (\d+)/.exec(line);
  if (m) plies.push({ ply: Number(m[1]), side: m[2], move: m[3], kind: m[4], best: m[5], lost: Number(m[6]) });
}
// The opening book's part: its moves, the moves that left it and where each
// side did ("black left the book at ply 5 (D3)").
const bookMoves = plies.filter((p) => p.kind === "book").map((p) => p.ply).join(" ");
const bookLeft = plies.filter((p) => p.kind === "left the book").map((p) => p.ply).join(" ");
const sidesLeft = [];
for (const line of review)
  if (line.startsWith("book moves: "))
    for (const m of line.matchAll(/(black|white) left the book at ply (\d+)/g)) sidesLeft.push(`${m[1]} ${m[2]}`);
const expectedMistakes = plies.filter((p) => p.lost >= 2);

// ---- The browser ----

const pageUrl = pathToFileURL(pagePath).href;
const browser = await chromium.launch({
  executablePath,
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
try {
  const context = await browser.newContext({ viewport: { width: 1200, height: 900 } });
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (url === pageUrl) return route.continue();
    fail("the page asked for " + url);
    return route.abort();
  });
  const page = await context.newPage();
  page.on("console", (msg) => { if (msg.type() === "error") fail("console error: " + msg.text()); });
  page.on("pageerror", (e) => fail("page error: " + e.message));
  await page.goto(pageUrl);

  const mainBoard = () => page.$$eval("#board [data-square]", (cells) =>
    cells.map((c) => [c.getAttribute("data-square"), c.getAttribute("data-disc")]));
  async function expectBoardAt(step, how) {
    const cells = await mainBoard();
    if (cells.length !== 64) return fail(`${how}: ${cells.length} cells, not 64`);
    for (let i = 0; i < 64; ++i) {
      const name = files[i % 8] + (Math.floor(i / 8) + 1);
      if (cells[i][0] !== name) return fail(`${how}: cell ${i} is ${cells[i][0]}, not ${name}`);
      if (cells[i][1] !== boards[step][i])
        return fail(`${how}: ply ${step} ${name} is ${cells[i][1]}, the game has ${boards[step][i]}`);
    }
  }

  // Opened at ply 0; every ply with the right arrow; End, Home, left arrow.
  await expectBoardAt(0, "on opening");
  for (let step = 1; step < boards.length; ++step) {
    await page.keyboard.press("ArrowRight");
    await expectBoardAt(step, "ArrowRight");
  }
  await page.keyboard.press("ArrowRight");
  await expectBoardAt(boards.length - 1, "ArrowRight past the end");
  await page.keyboard.press("Home");
  await expectBoardAt(0, "Home");
  await page.keyboard.press("End");
  await expectBoardAt(boards.length - 1, "End");
  await page.keyboard.press("ArrowLeft");
  await expectBoardAt(boards.length - 2, "ArrowLeft");
  await page.click("button[data-step='start']");
  await expectBoardAt(0, "the start button");
  await page.click("button[data-step='1']");
  await expectBoardAt(1, "the forward button");

  // A point of the graph and a move of the list jump there.
  const points = await page.$$eval("svg [data-ply]", (ps) => ps.map((p) => p.getAttribute("data-ply")));
  if (points.length !== boards.length) fail(`${points.length} graph points for ${boards.length} steps`);
  await page.click("svg [data-ply='17']");
  await expectBoardAt(17, "a click on graph point 17");
  await page.click(".moves [data-goto='30']");
  await expectBoardAt(30, "a click on move 30");

  // The mistakes: those of the text review, each with its board before the
  // ply and its line from the best move.
  const mistakes = await page.$$eval("[data-mistake-ply]", (ms) => ms.map((m) => ({
    ply: Number(m.getAttribute("data-mistake-ply")),
    cells: Array.from(m.querySelectorAll("[data-square]"), (c) => c.getAttribute("data-disc")),
    line: m.querySelector("[data-line]").textContent.trim(),
    heading: m.querySelector("h3").textContent,
    alternatives: m.querySelectorAll("[data-move]").length,
  })));
  const got = mistakes.map((m) => m.ply).sort((a, b) => a - b).join(" ");
  const want = expectedMistakes.map((m) => m.ply).join(" ");
  if (got !== want) fail(`mistakes at plies ${got}, the text review has ${want}`);
  for (const m of mistakes) {
    const p = plies.find((x) => x.ply === m.ply);
    if (!p) continue;
    if (m.cells.join() !== boards[m.ply - 1].join()) fail(`mistake ${m.ply}: not the board before it`);
    if (!/^[A-H][1-8]( ([A-H][1-8]|pass))*$/.test(m.line) || m.line.split(" ")[0] !== p.best)
      fail(`mistake ${m.ply}: line '${m.line}' does not start with the best move ${p.best}`);
    if (!m.heading.includes(`${p.move} `) || !m.heading.includes(`${p.lost} disc`))
      fail(`mistake ${m.ply}: heading '${m.heading}' is not ${p.move}, ${p.lost} lost`);
    if (m.alternatives < 2) fail(`mistake ${m.ply}: ${m.alternatives} alternatives`);
  }
  // The book's moves and the moves that left it tagged in the list, where
  // each side left it lined on the graph, the legend saying what both are.
  if (!bookMoves || !sidesLeft.length) fail("the text review has no book moves or no side leaving the book");
  const book = await page.evaluate(() => ({
    moves: Array.from(document.querySelectorAll(".moves tr[data-book='move']"), (r) => r.getAttribute("data-goto")).join(" "),
    left: Array.from(document.querySelectorAll(".moves tr[data-book='left']"), (r) => r.getAttribute("data-goto")).join(" "),
    tags: Array.from(document.querySelectorAll(".moves tr[data-book] .tag"), (t) => t.getBoundingClientRect().width > 0),
    lines: Array.from(document.querySelectorAll(".graph line[data-left-book]"), (l) =>
      `${l.getAttribute("data-left-book")} ${/at ply (\d+)/.exec(l.textContent)?.[1]}`),
    shaded: document.querySelectorAll(".graph rect.book").length,
    legend: document.querySelector("#legend [data-legend='left-book']")?.textContent ?? "",
    summary: document.getElementById("book")?.textContent ?? "",
  }));
  if (book.moves !== bookMoves) fail(`book moves tagged at plies '${book.moves}', the review has '${bookMoves}'`);
  if (book.left !== bookLeft) fail(`moves leaving the book tagged at '${book.left}', the review has '${bookLeft}'`);
  if (book.tags.length !== book.moves.split(" ").length + book.left.split(" ").filter(Boolean).length || book.tags.includes(false))
    fail("a book move's tag is missing or not shown");
  if (book.lines.join() !== sidesLeft.join()) fail(`the graph lines where ${book.lines.join()} left the book, the review ${sidesLeft.join()}`);
  if (!book.shaded) fail("the book's moves are not shaded on the graph");
  if (!book.legend.includes("left the book")) fail(`the legend's book entry reads '${book.legend}'`);
  for (const s of sidesLeft) {
    const [side, ply] = s.split(" ");
    if (!book.summary.includes(`${side} left the book at ply ${ply}`)) fail(`the page's summary reads '${book.summary}'`);
  }

  // Worst first, then in game order at a click.
  const lostOrder = mistakes.map((m) => plies.find((x) => x.ply === m.ply)?.lost ?? 0);
  if (lostOrder.some((v, i) => i > 0 && v > lostOrder[i - 1])) fail("mistakes not worst first");
  await page.click("button[data-order='data-game-order']");
  const gameOrder = await page.$$eval("[data-mistake-ply]", (ms) =>
    ms.map((m) => Number(m.getAttribute("data-mistake-ply"))));
  if (gameOrder.join(" ") !== want) fail("mistakes not in game order after the click");
  // A mistake's heading shows the board before it.
  if (mistakes.length) {
    await page.click(`[data-mistake-ply='${mistakes[0].ply}'] h3`);
    await expectBoardAt(mistakes[0].ply - 1, "a click on a mistake");
  }

  // Every board has its files a-h above its columns and its ranks 1-8 beside
  // its rows.
  async function expectCoordinates(how) {
    const frames = await page.$$eval(".coords", (fs) => fs.map((f) => {
      const cells = f.querySelectorAll("[data-square]");
      const box = (e) => e.getBoundingClientRect();
      const bad = [];
      f.querySelectorAll(".files span").forEach((s, i) => {
        const c = box(cells[i]), b = box(s), x = (b.left + b.right) / 2;
        if (s.textContent !== "abcdefgh"[i] || !b.width || x < c.left || x > c.right || b.bottom > c.top + 1)
          bad.push(`file label ${i} '${s.textContent}'`);
      });
      f.querySelectorAll(".ranks span").forEach((s, i) => {
        const c = box(cells[i * 8]), b = box(s), y = (b.top + b.bottom) / 2;
        if (s.textContent !== String(i + 1) || !b.width || y < c.top || y > c.bottom || b.right > c.left + 1)
          bad.push(`rank label ${i} '${s.textContent}'`);
      });
      return { cells: cells.length, files: f.querySelectorAll(".files span").length,
               ranks: f.querySelectorAll(".ranks span").length, bad };
    }));
    if (frames.length !== 1 + mistakes.length)
      fail(`${how}: ${frames.length} boards with coordinates, not ${1 + mistakes.length}`);
    frames.forEach((f, i) => {
      if (f.cells !== 64 || f.files !== 8 || f.ranks !== 8)
        fail(`${how}: board ${i} has ${f.cells} cells, ${f.files} file and ${f.ranks} rank labels`);
      for (const b of f.bad) fail(`${how}: board ${i}: ${b} not at its place`);
    });
  }
  await expectCoordinates("a wide window");

  // The graph's marks: each move the list holds, in the colours of its side
  // as the legend shows them.
  const marks = await page.$$eval(".graph circle.mistake", (cs) =>
    cs.map((c) => `${c.getAttribute("data-ply")} ${c.getAttribute("data-side")}`));
  const wantMarks = expectedMistakes.map((p) => `${p.ply} ${p.side}`);
  if (marks.join() !== wantMarks.join()) fail(`graph marks ${marks.join()}, the review has ${wantMarks.join()}`);
  const look = await page.evaluate(() => {
    const paint = (c) => c && `${getComputedStyle(c).fill}/${getComputedStyle(c).stroke}`;
    const out = {};
    for (const side of ["black", "white"]) {
      out[side] = paint(document.querySelector(`.graph circle[data-side='${side}']`));
      out[side + "Key"] = paint(document.querySelector(`#legend [data-legend='${side}'] circle`));
      out[side + "Text"] = document.querySelector(`#legend [data-legend='${side}']`)?.textContent ?? "";
    }
    return out;
  });
  for (const side of ["black", "white"]) {
    if (!look[side] || look[side] !== look[side + "Key"])
      fail(`${side}'s marks look ${look[side]}, the legend shows ${look[side + "Key"]}`);
    if (!look[side + "Text"].includes(side)) fail(`the legend's ${side} entry reads '${look[side + "Text"]}'`);
  }
  if (look.black === look.white) fail("black's and white's marks look the same");

  // Whose values: the table's for the side that moved, the graph's for
  // black, as the page says.
  const view = await page.evaluate(() => ({
    table: document.getElementById("moves-view")?.textContent ?? "",
    graph: document.getElementById("legend")?.textContent ?? "",
    rows: Array.from(document.querySelectorAll(".moves tr[data-goto]"), (r) => ({
      ply: r.getAttribute("data-goto"), side: r.cells[1].textContent, value: r.cells[3].textContent,
      point: document.querySelector(`.graph circle[data-ply='${r.getAttribute("data-goto")}'] title`)?.textContent ?? "",
    })),
  }));
  if (!/for the side that\s+moved/.test(view.table) || !view.table.includes("for black"))
    fail(`the move table's note reads '${view.table}'`);
  if (!view.graph.includes("for black")) fail(`the graph's note reads '${view.graph}'`);
  for (const r of view.rows) {
    if (!r.value) continue;  // a pass
    const m = /: black ([+-]?[0-9.]+)/.exec(r.point);
    const black = m ? Number(m[1]) : NaN;
    const mover = r.side === "black" ? black : -black;
    if (!(Math.abs(mover - Number(r.value)) < 0.006))
      fail(`ply ${r.ply}: the table has ${r.value} for ${r.side}, the graph ${m?.[1]} for black`);
  }

  // The list's heading and its labels in the words of the per-side table:
  // each label a class whose range holds the discs lost, each side's counts
  // those of the text review.
  const classes = await page.evaluate(() => ({
    heading: document.getElementById("mistakes-heading")?.textContent ?? "",
    ranges: Array.from(document.querySelectorAll(".sides th[data-class]"), (th) => ({
      name: th.getAttribute("data-class"), min: Number(th.getAttribute("data-min")),
      max: Number(th.getAttribute("data-max")) })),
    labels: Array.from(document.querySelectorAll("[data-mistake-ply]"), (m) => ({
      ply: Number(m.getAttribute("data-mistake-ply")),
      name: m.querySelector("h3 [data-class]")?.getAttribute("data-class"),
      text: m.querySelector("h3 [data-class]")?.textContent ?? "" })),
    counts: Array.from(document.querySelectorAll(".sides tbody tr"), (r) => ({
      side: r.getAttribute("data-side"),
      counts: Array.from(r.cells).slice(3).map((c) => Number(c.textContent)) })),
  }));
  if (!classes.heading.startsWith(`Moves that lost 2 discs or more (${expectedMistakes.length})`))
    fail(`the list's heading reads '${classes.heading}'`);
  for (const l of classes.labels) {
    const range = classes.ranges.find((r) => r.name === l.name);
    const lost = plies.find((p) => p.ply === l.ply)?.lost;
    if (!range || lost < range.min || lost > range.max || !l.text.startsWith(l.name))
      fail(`mistake ${l.ply}: label '${l.text}' for ${lost} discs, classes ${JSON.stringify(classes.ranges)}`);
  }
  for (const { side, counts } of classes.counts) {
    const want = classes.ranges.map((r) =>
      plies.filter((p) => p.side === side && p.lost >= r.min && p.lost <= r.max).length);
    if (counts.join() !== want.join()) fail(`${side}'s classes ${counts.join()}, the review has ${want.join()}`);
  }

  // For the README: the board at the worst mistake.
  await page.click("button[data-order='data-lost-order']");
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: screenshotPath });

  // A phone-sized window: nothing wider than the screen, no word or number
  // of a table broken over two lines or cut, the graph's axis labels at
  // least 9 screen pixels high, the boards' coordinates in place.
  await page.setViewportSize({ width: 390, height: 844 });
  const width = await page.evaluate(() => document.documentElement.scrollWidth);
  if (width > 390) fail(`in a 390 px window the page is ${width} px wide`);
  const broken = await page.evaluate(() => {
    const bad = [];
    for (const cell of document.querySelectorAll("td, th")) {
      if (cell.scrollWidth > cell.clientWidth + 1) bad.push(`'${cell.textContent}' cut`);
      const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      for (let t = walker.nextNode(); t; t = walker.nextNode()) {
        for (const m of t.textContent.matchAll(/\S+/g)) {
          const range = document.createRange();
          range.setStart(t, m.index);
          range.setEnd(t, m.index + m[0].length);
          const tops = new Set(Array.from(range.getClientRects(), (r) => Math.round(r.top)));
          if (tops.size > 1) bad.push(`'${m[0]}' broken in '${cell.textContent}'`);
        }
      }
    }
    return bad;
  });
  for (const b of broken.slice(0, 10)) fail(`in a 390 px window: ${b}`);
  const labelSizes = await page.$$eval(".graph text.axis-label", (ts) => ts.map((t) =>
    parseFloat(getComputedStyle(t).fontSize) * t.ownerSVGElement.getScreenCTM().a));
  if (!labelSizes.length) fail("no axis labels");
  const smallest = Math.min(...labelSizes);
  if (smallest < 9) fail(`in a 390 px window the axis labels are ${smallest.toFixed(1)} px`);
  await expectCoordinates("a 390 px window");
} finally {
  await browser.close();
}

for (const f of failures) console.log("FAIL: " + f);
console.log(failures.length ? `${failures.length} failures` : "all passed");
process.exit(failures.length ? 1 : 0);
