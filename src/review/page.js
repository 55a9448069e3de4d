// The review page's script: the steps come from the JSON block `steps`; the
// board, the status line, the move list and the graph's cursor follow the
// step. Built into the page (page_assets.h).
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
    if (s.note) text += " " + s.note;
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
