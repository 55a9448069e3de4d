// othello-tool book: the opening book from the command line. `new`,
// `expand` (rounds of plan, search and merge on this machine), the pieces of
// a round for other hosts (`plan`, `search`, `merge`), `learn` from games,
// `revalue` with other weights, `show` and `stats`. The work is in src/book.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/book_build.h"
#include "learned/learned_eval.h"
#include "platform/checksum.h"
#include "platform/files.h"
#include "platform/format.h"
#include "records/book_file.h"
#include "records/game_input.h"
#include "records/opening_list.h"
#include "records/record_text.h"
#include "tool_book.h"
#include "tool_common.h"

namespace orv::tool {
namespace {

using book::Book;
using book::BookJob;
using book::BookResult;

// Each job's engine: its table is cleared before each search, so a small one.
constexpr size_t kJobTableBytes = size_t{16} << 20;

std::string Discs(int value) { return FormatDiscs(learned::ToDiscs(value)); }

int ToUnits(double discs) { return static_cast<int>(discs * learned::kEvalScale + 0.5); }

// What valued the book: the weights file's name and its checksum.
std::string WeightsIdentity(const std::string& path) {
  // The result is stored in the book and in the results' head and compared as plain text, so a
  // changed form here would make existing books look as if other weights had valued them.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) BadArguments(path + ": cannot be read");
  std::string bytes;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path.
  // With "data/w.bin" the slash is at 4 and the name starts at 5. The directory is left out, so
  // the same file matches from anywhere.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  // Sixteen hexadecimal digits, padded with zeros, and the terminating null.
  char sum[17];
  std::snprintf(sum, sizeof sum, "%016llx",
                static_cast<unsigned long long>(
                    Fnv1a64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())));
  return name + " fnv1a " + sum;
}

// The weights of the searches (--weights, as every command) and their identity.
struct Searcher {
  // Not owned: it points at what LoadLearnedEval returned.
  const learned::LearnedEval* eval;
  // The text from WeightsIdentity, compared with Book::weights before values are mixed.
  std::string weights;
  book::BookSearch search;
  int jobs;
};

// Must run before a subcommand reads its positional arguments, since taking an option removes it
// from argv and moves the rest down. Unnamed options keep the defaults of BookSearch.
Searcher TakeSearcher(int& argc, char** argv) {
  Searcher s;
  s.search.depth = static_cast<int>(TakeIntOption(argc, argv, "depth", s.search.depth, 1, 60));
  s.search.exactEmpties =
      static_cast<int>(TakeIntOption(argc, argv, "exact", s.search.exactEmpties, 0, 30));
  s.jobs = TakeJobsOption(argc, argv);
  // The path is resolved once and used for both the loading and the checksum, so that the identity
  // belongs to the very file the searches use.
  const std::string path = LearnedWeightsPath(TakeFileOption(argc, argv, "weights"));
  s.eval = &LoadLearnedEval(path);
  s.weights = WeightsIdentity(path);
  return s;
}

// The positions of an opening list's lines (the fair openings' form, as
// match --openings-file reads it), each played from the start.
std::vector<BitPosition> ReadRoots(const std::string& path) {
  std::vector<ListedOpening> list;
  std::string error;
  if (!ReadOpeningList(path, list, error)) BadArguments("--roots: " + error);
  std::vector<BitPosition> roots;
  Board board;
  Side side;
  StandardPosition(board, side);
  for (const ListedOpening& o : list) {
    // Each line starts again from the standard position; a line without moves gives that position
    // itself.
    BitPosition p = ToBits(board, side);
    for (const Square& m : o.moves) {
      if (m == kNoMove) continue;  // the steps take passes themselves
      // The step returns the position seen by whoever moves next, with a forced pass already made.
      // Playing the list's own pass too would turn the sides round twice.
      const book::BookStep step = book::PlayBookStep(p.own, p.opp, Offset(m.column, m.row));
      p = BitPosition{step.own, step.opp};
    }
    roots.push_back(p);
  }
  return roots;
}

// Without --roots the caller's roots stay as they are, which is empty in both callers. Width and
// budget are typed in discs but kept in the evaluation's units, as the book's values are.
book::ExpandLimits TakeExpandLimits(int& argc, char** argv, std::vector<BitPosition>& roots) {
  book::ExpandLimits l;
  if (const std::string file = TakeFileOption(argc, argv, "roots"); !file.empty())
    roots = ReadRoots(file);
  l.width = ToUnits(TakeRealOption(argc, argv, "width", 4, 0, 128));
  l.budget = ToUnits(TakeRealOption(argc, argv, "budget", 8, 0, 1000));
  l.maxPly = static_cast<int>(TakeIntOption(argc, argv, "plies", 30, 1, 60));
  l.maxPositions = static_cast<size_t>(TakeIntOption(argc, argv, "positions", 1000, 0, 100000000));
  return l;
}

// Any failure ends the command through BadArguments, so callers get a book that was read in full.
Book ReadBook(const std::string& path) {
  Book b;
  std::string error;
  if (!ReadBookFile(path, b, error)) BadArguments(error);
  return b;
}

void WriteBook(const std::string& path, const Book& b) {
  std::string error;
  if (!WriteBookFile(path, b, error)) BadArguments(error);
}

// A refused merge ends the command here, before the caller's WriteBook, so the file on disk keeps
// its last good state.
void Merge(Book& b, const std::vector<BookResult>& results) {
  std::string error;
  if (!book::MergeBookResults(b, results, error)) BadArguments(error);
}

std::string SquareText(int square) { return OffsetLineText({square}); }

// The file's lines, or BadArguments.
std::vector<std::string> ReadLines(const std::string& path) {
  if (!IsPlainFile(path)) BadArguments(path + ": no such file");
  TextFile f;
  OpenTextFileForReading(f, path);
  std::vector<std::string> lines;
  // Line ends from other systems and trailing spaces are cut, but empty lines are kept, so that
  // index + 1 remains the line number in the callers' messages.
  for (std::string line; ReadLine(f, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  CloseTextFile(f);
  return lines;
}

// Standard input's lines (`book search -`: the jobs piped in from another host).
std::vector<std::string> ReadInputLines() {
  std::vector<std::string> lines;
  for (std::string line; ReadInputLine(stdin, line);) lines.push_back(line);
  return lines;
}

// BookMergeFiles compares the start of this line, up to the space after the weights, so both must
// change together. Depth and exact are there to be read; the merge does not compare them.
std::string ResultsHead(const Searcher& s) {
  return "# book results: weights " + s.weights + " depth " + std::to_string(s.search.depth) +
         " exact " + std::to_string(s.search.exactEmpties);
}

// `text` to standard output, or whole to `out` when one is named.
void WriteText(const char* command, const std::string& out, const std::string& text) {
  if (out.empty()) {
    std::fputs(text.c_str(), stdout);
  } else if (!WriteFileWhole(out, text)) {
    BadArguments(CannotWrite(command, out, "the write failed"));
  }
}

// ---- the subcommands ---------------------------------------------------------

int BookNew(int argc, char** argv) {
  const std::string out = TakeFileOption(argc, argv, "out");
  const Searcher s = TakeSearcher(argc, argv);
  ExpectNoMoreArguments(argc, argv, 2);
  if (out.empty()) BadArguments("new needs --out FILE");
  // The identity goes into the new book, which lets later commands refuse searches with other
  // weights.
  WriteBook(out, book::NewBook(*s.eval, s.search, s.weights));
  std::printf("%s: 1 position\n", out.c_str());
  return 0;
}

// Values from different weights cannot be compared with each other, and negamax would mix them. A
// book that names no weights is accepted.
void RefuseOtherWeights(const Book& b, const Searcher& s, const std::string& file) {
  if (!b.weights.empty() && b.weights != s.weights)
    BadArguments(file + " was valued with " + b.weights + ", not with " + s.weights +
                 " (book revalue makes it anew)");
}

// Each round plans on the book as the round before left it, searches the jobs, merges and saves.
// It ends early when the limits leave nothing to plan.
int BookExpand(int argc, char** argv) {
  std::string out = TakeFileOption(argc, argv, "out");
  const int rounds = static_cast<int>(TakeIntOption(argc, argv, "rounds", 1, 1, 100000));
  std::vector<BitPosition> roots;
  const book::ExpandLimits limits = TakeExpandLimits(argc, argv, roots);
  const Searcher s = TakeSearcher(argc, argv);
  if (argc < 3) BadArguments("expand BOOK");
  const std::string file = argv[2];
  ExpectNoMoreArguments(argc, argv, 3);
  // Without --out the book is updated in place.
  if (out.empty()) out = file;
  Book b = ReadBook(file);
  RefuseOtherWeights(b, s, file);
  for (int round = 1; round <= rounds; ++round) {
    const std::vector<BookJob> jobs = book::PlanBookRound(b, limits, roots);
    if (jobs.empty()) {
      std::printf("round %d: nothing left to add within the limits\n", round);
      break;
    }
    const Seconds start = RealSeconds();
    const std::vector<BookResult> results =
        book::RunBookJobs(*s.eval, jobs, s.search, s.jobs, kJobTableBytes, true);
    size_t fresh = 0;
    uint64_t nodes = 0;
    for (const BookResult& r : results) {
      // fresh is a flag of the job, so this counts the new positions; the remaining results are
      // leaves searched again.
      fresh += r.job.fresh;
      nodes += r.nodes;
    }
    Merge(b, results);
    // Saved within the loop, so that a run stopped in round 5 still leaves the book of round 4.
    WriteBook(out, b);
    std::printf(
        "round %d: %zu new positions, %zu leaves searched again, %llu nodes, %.1f s; "
        "%zu positions\n",
        round, fresh, results.size() - fresh, static_cast<unsigned long long>(nodes),
        RealSeconds() - start, b.entries.size());
    // Output to a file or pipe is buffered; without the flush a long run would show its rounds
    // late.
    std::fflush(stdout);
  }
  return 0;
}

// Needs no weights and leaves the book unchanged: it only writes the job lines that BookSearchJobs
// reads back, possibly on another host.
int BookPlan(int argc, char** argv) {
  const std::string out = TakeFileOption(argc, argv, "out");
  std::vector<BitPosition> roots;
  const book::ExpandLimits limits = TakeExpandLimits(argc, argv, roots);
  if (argc < 3) BadArguments("plan BOOK");
  const Book b = ReadBook(argv[2]);
  ExpectNoMoreArguments(argc, argv, 3);
  std::string text;
  for (const BookJob& j : book::PlanBookRound(b, limits, roots)) text += book::JobLine(j) + "\n";
  WriteText("book plan", out, text);
  return 0;
}

int BookSearchJobs(int argc, char** argv) {
  const std::string out = TakeFileOption(argc, argv, "out");
  const Searcher s = TakeSearcher(argc, argv);
  if (argc < 3) BadArguments("search JOBS");
  const std::string file = argv[2];
  ExpectNoMoreArguments(argc, argv, 3);
  std::vector<BookJob> jobs;
  const std::vector<std::string> lines = file == "-" ? ReadInputLines() : ReadLines(file);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Blank lines and # lines are skipped but still counted, so the number in the message below is
    // that of the line in the input.
    if (lines[i].empty() || lines[i][0] == '#') continue;
    BookJob j;
    if (!book::ParseJobLine(lines[i], j))
      BadArguments(file + ":" + std::to_string(i + 1) + ": no job line");
    jobs.push_back(j);
  }
  // Checked before the searches, so that hours of work are not lost to a path that cannot be
  // written.
  if (!out.empty()) ExpectWritableFile("book search", out);
  // The head comes first because the merge refuses a file whose first line is not one. It is
  // written even when there are no jobs.
  std::string text = ResultsHead(s) + "\n";
  for (const BookResult& r :
       book::RunBookJobs(*s.eval, jobs, s.search, s.jobs, kJobTableBytes, !out.empty()))
    text += book::ResultLine(r) + "\n";
  WriteText("book search", out, text);
  return 0;
}

// Takes no weights option: the book says which weights the results must come from. Every argument
// after the book is read as a results file.
int BookMergeFiles(int argc, char** argv) {
  std::string out = TakeFileOption(argc, argv, "out");
  if (argc < 4) BadArguments("merge BOOK RESULTS...");
  const std::string file = argv[2];
  if (out.empty()) out = file;
  Book b = ReadBook(file);
  std::vector<BookResult> results;
  for (int a = 3; a < argc; ++a) {
    const std::vector<std::string> lines = ReadLines(argv[a]);
    // The space at the end makes the match cover the whole identity, not just the beginning of a
    // longer one.
    const std::string head = "# book results: weights " + b.weights + " ";
    if (lines.empty() || lines[0].compare(0, head.size(), head) != 0)
      BadArguments(std::string(argv[a]) + ": no results of searches with " + b.weights);
    for (size_t i = 1; i < lines.size(); ++i) {
      // Results of several hosts come one after the other, each with its head.
      if (lines[i].empty()) continue;
      // Each further # line must be a head with the book's weights too, so other remarks in a
      // results file are refused.
      if (lines[i][0] == '#') {
        if (lines[i].compare(0, head.size(), head) != 0)
          BadArguments(std::string(argv[a]) + ":" + std::to_string(i + 1) +
                       ": results of searches with other weights than " + b.weights);
        continue;
      }
      BookResult r;
      if (!book::ParseResultLine(lines[i], r))
        BadArguments(std::string(argv[a]) + ":" + std::to_string(i + 1) + ": no result line");
      results.push_back(r);
    }
  }
  // All files are read and checked before the one merge, so a bad line in the last file leaves the
  // book untouched.
  Merge(b, results);
  WriteBook(out, b);
  std::printf("%s: %zu results merged, %zu positions\n", out.c_str(), results.size(),
              b.entries.size());
  return 0;
}

// Every game of the file (a match's games file or GGF holds several) as
// board offsets from the start, passes kNoSquare; games from other starts
// are left out.
void ReadGames(const std::string& file, std::vector<std::vector<int>>& games) {
  // The number of games is not known beforehand, so they are asked for one by one until the reader
  // reports that there is no such game.
  for (int number = 1;; ++number) {
    MoveRecord record;
    GameInfo info;
    std::string error;
    if (!ReadGameFile(file, number, record, info, error)) {
      // The end is recognised by the reader's wording: after three games, number 4 must fail with
      // ": no game 4". If that message changes, this text must follow. A failure at number 1 is an
      // error, as the file then gave no game at all.
      if (number > 1 && error.find(": no game " + std::to_string(number)) != std::string::npos)
        return;
      BadArguments(error);
    }
    // The moves are replayed from the standard start with black to move, so a record with another
    // start would not fit.
    if (record.typedStart || record.firstSide != kBlack) continue;
    std::vector<int> game;
    for (const RecordedPly& p : record.plies)
      game.push_back(p.move == kNoMove ? kNoSquare : Offset(p.move.column, p.move.row));
    games.push_back(game);
  }
}

// Plans the positions the games add, counts the games at the known ones, then searches and merges
// twice: first the new positions, then the leaves that became book positions through them.
int BookLearn(int argc, char** argv) {
  std::string out = TakeFileOption(argc, argv, "out");
  const Searcher s = TakeSearcher(argc, argv);
  if (argc < 4) BadArguments("learn BOOK GAMES...");
  const std::string file = argv[2];
  if (out.empty()) out = file;
  Book b = ReadBook(file);
  RefuseOtherWeights(b, s, file);
  std::vector<std::vector<int>> games;
  for (int a = 3; a < argc; ++a) ReadGames(argv[a], games);
  std::vector<BitPosition> reached;
  const std::vector<BookJob> jobs = book::PlanLearning(b, games, reached);
  // Done before the merge: a reached position without an entry is passed over. The count stops at
  // 65535 and does not wrap to 0.
  for (const BitPosition& p : reached)
    if (BookEntry* e = book::FindBookEntry(b, p.own, p.opp); e && e->games < 0xFFFF) ++e->games;
  Merge(b, book::RunBookJobs(*s.eval, jobs, s.search, s.jobs, kJobTableBytes, true));
  // The positions the games left the book from have their leaf in the book now.
  Merge(b, book::RunBookJobs(*s.eval, book::PlanBookRound(b, book::ExpandLimits{}), s.search,
                             s.jobs, kJobTableBytes, true));
  WriteBook(out, b);
  std::printf("%s: %zu games, %zu new positions, %zu positions\n", out.c_str(), games.size(),
              jobs.size(), b.entries.size());
  return 0;
}

// Does not call RefuseOtherWeights, since replacing the old weights is its purpose. From the old
// book it takes the positions and the game counts, not the values.
int BookRevalue(int argc, char** argv) {
  std::string out = TakeFileOption(argc, argv, "out");
  const Searcher s = TakeSearcher(argc, argv);
  if (argc < 3) BadArguments("revalue BOOK");
  const std::string file = argv[2];
  ExpectNoMoreArguments(argc, argv, 3);
  if (out.empty()) out = file;
  const Book old = ReadBook(file);
  // Every position searched anew as a new one, then the leaves that are in
  // the book searched again: the book the same positions would have had.
  Book b;
  // Set by hand because this book starts empty and does not come from NewBook; without it the
  // saved book would name no weights.
  b.weights = s.weights;
  std::vector<BookJob> jobs;
  // Each job is marked fresh, so that the merge adds the position to the empty book.
  for (const BookEntry& e : old.entries) jobs.push_back(BookJob{e.own, e.opp, true, 0});
  Merge(b, book::RunBookJobs(*s.eval, jobs, s.search, s.jobs, kJobTableBytes, true));
  // Entries are paired by index, so this relies on the merge giving the new book the same
  // positions in the same order as the old one. It must come before the second merge below.
  for (size_t i = 0; i < b.entries.size(); ++i) b.entries[i].games = old.entries[i].games;
  Merge(b, book::RunBookJobs(*s.eval, book::PlanBookRound(b, book::ExpandLimits{}), s.search,
                             s.jobs, kJobTableBytes, true));
  WriteBook(out, b);
  std::printf("%s: %zu positions valued with %s\n", out.c_str(), b.entries.size(),
              s.weights.c_str());
  return 0;
}

int BookShow(int argc, char** argv) {
  const Book b = ReadBook(TakeBookPath(argc, argv));
  int index = 2;
  Board board;
  Side side;
  // Moves index past the arguments the position took, so that the check below finds only what is
  // left over.
  TakePosition(argc, argv, index, board, side);
  ExpectNoMoreArguments(argc, argv, index);
  const BitPosition p = ToBits(board, side);
  const std::vector<book::BookChoice> choices = book::BookChoices(b, p.own, p.opp);
  if (choices.empty()) {
    std::printf("not in the book\n");
    return 0;
  }
  for (const book::BookChoice& c : choices) {
    const book::BookStep step = book::PlayBookStep(p.own, p.opp, c.square);
    std::vector<int> line{c.square};
    // The same side moves again when the opponent has no move; the pass is put in so that the line
    // shows it.
    if (step.sameSide) line.push_back(kNoSquare);
    // Only a move that leads to a book position has a continuation to follow. A leaf move is
    // printed alone, with its pass if there is one.
    if (c.inBook)
      for (int x : book::BookLine(b, step.own, step.opp)) line.push_back(x);
    // The text made for the games count is a temporary, which lives until the whole printf call is
    // over, so its c_str stays valid.
    std::printf("%s %s %s depth %d%s  %s\n", SquareText(c.square).c_str(), Discs(c.value).c_str(),
                c.inBook ? "book" : "leaf", c.depth,
                c.games ? (" games " + std::to_string(c.games)).c_str() : "",
                OffsetLineText(line).c_str());
  }
  return 0;
}

int BookList(int argc, char** argv) {
  const std::string plies = TakeTextOption(argc, argv, "plies", "0:60");
  int low = 0, high = 60;
  ParseIntRange(plies, low, high, 0, 60, "--plies");
  const Book b = ReadBook(TakeBookPath(argc, argv));
  ExpectNoMoreArguments(argc, argv, 2);
  for (const BookEntry& e : b.entries) {
    const int ply = book::BookPly(e.own, e.opp);
    // Both ends are included: --plies 4:4 lists exactly the positions of ply 4.
    if (ply < low || ply > high) continue;
    // An entry does not record colours, only the mover and the opponent. The mover's discs are
    // passed as black, so each position prints with black to move.
    std::printf("%s %s %s %d %s\n", FormatPosition(FromColourBits(e.own, e.opp), kBlack).c_str(),
                Discs(e.value).c_str(), Discs(e.searchValue).c_str(), e.depth,
                e.leafMove == kNoLeaf ? "--" : SquareName(SquareOf(e.leafMove)).c_str());
  }
  return 0;
}

int BookStatsCommand(int argc, char** argv) {
  const Book b = ReadBook(TakeBookPath(argc, argv));
  ExpectNoMoreArguments(argc, argv, 2);
  std::fputs(book::BookStats(b).c_str(), stdout);
  return 0;
}

// argv[0] is the command and argv[1] the subcommand, so the subcommands' own arguments start at
// argv[2]. The name has to come directly after "book", because options are taken out only later.
int RunBook(int argc, char** argv) {
  if (argc < 2) BadArguments("book new|expand|plan|search|merge|learn|revalue|show|stats|list");
  const std::string sub = argv[1];
  if (sub == "new") return BookNew(argc, argv);
  if (sub == "expand") return BookExpand(argc, argv);
  if (sub == "plan") return BookPlan(argc, argv);
  if (sub == "search") return BookSearchJobs(argc, argv);
  if (sub == "merge") return BookMergeFiles(argc, argv);
  if (sub == "learn") return BookLearn(argc, argv);
  if (sub == "revalue") return BookRevalue(argc, argv);
  if (sub == "show") return BookShow(argc, argv);
  if (sub == "stats") return BookStatsCommand(argc, argv);
  if (sub == "list") return BookList(argc, argv);
  // BadArguments does not return, so no return statement follows.
  BadArguments("'" + sub +
               "' is none of new, expand, plan, search, merge, learn, revalue, show, stats, list");
}

const ToolRegistrar bookCommand(
    {"book",
     "book new --out BOOK | expand BOOK [--rounds R] | plan BOOK | search JOBS | merge BOOK "
     "RESULTS... | learn BOOK GAMES... | revalue BOOK | show POSITION | stats | list [--plies "
     "LO:HI]  "
     "[--width DISCS] [--roots LIST] "
     "[--budget DISCS] [--plies P] [--positions N] [--depth D] [--exact E] [--jobs J] [--weights "
     "FILE] [--out FILE] [--book FILE]",
     "the opening book: new (the start searched), expand (R rounds: the positions whose moves lie "
     "within DISCS (4) of the best, the losses along the line within --budget (8), up to ply P "
     "(30), from the start and from each opening of LIST (the fair openings' form) at no loss, at "
     "most N (1000) a round, each searched to depth D (18, ProbCut) or exactly from E "
     "(20) empty squares, then negamax; written after each round), the pieces of a round for "
     "other hosts (plan: the jobs; search: their results, JOBS - for standard input; merge), learn "
     "(where the games of a "
     "games file, GGF or transcript leave the book), revalue (every position with --weights), "
     "show (the book's moves, values and lines; --book FILE, else the shipped orv-book.bin), "
     "stats (the counts by ply and depth), list (each position of plies LO..HI, X to move: its "
     "value, its own search's value, the depth and the leaf move); J searches at a time, each on "
     "one thread",
     RunBook});

}  // namespace
}  // namespace orv::tool

namespace orv::tool {

// Only picks the path; a missing file is reported when ReadBook opens it.
std::string TakeBookPath(int& argc, char** argv) {
  const std::string named = TakeFileOption(argc, argv, "book");
  return named.empty() ? ShippedFilePath(kShippedBookName) : named;
}

// Returns a BookPlay without a book for "off" and for a missing shipped file; callers must expect
// the null pointer. Otherwise the book is loaded in full.
analysis_engine::BookPlay TakeBookPlay(int& argc, char** argv, bool onByDefault, uint64_t seed) {
  const std::string choice = TakeTextOption(argc, argv, "book", onByDefault ? "on" : "off");
  // Taken before the choice is looked at, so that the option has left argv on every path and
  // cannot turn up later as a stray argument.
  const double randomness = TakeRealOption(argc, argv, "book-randomness", 0, 0, 64);
  analysis_engine::BookPlay play;
  if (choice.empty()) BadArguments("--book: on, off or a book file");
  if (choice == "off") {
    // Only a value above 0 is refused; an explicit --book-randomness 0 with the book off passes.
    if (randomness > 0) BadArguments("--book-randomness has no effect with --book off");
    return play;
  }
  const bool shipped = choice == "on";
  const std::string path = shipped ? ShippedFilePath(kShippedBookName) : choice;
  // A missing shipped book is only a warning, since the user may not have asked for it by name. A
  // named file that is missing, or a shipped one that cannot be parsed, ends the command below.
  if (shipped && !IsPlainFile(path)) {
    std::fprintf(stderr, "othello-tool: warning: no opening book at %s; going on without one\n",
                 path.c_str());
    return play;
  }
  auto b = std::make_shared<book::Book>();
  std::string error;
  if (!ReadBookFile(path, *b, error)) BadArguments(error);
  // The BookPlay keeps the book alive. A caller that passes on the raw pointer, as RunAnalyze
  // does, must hold the BookPlay for as long as the pointer is used.
  play.book = std::move(b);
  // Discs to evaluation units, rounded to the nearest as in ToUnits; the option's range starts at
  // 0, which this rounding needs.
  play.randomness = static_cast<int>(randomness * learned::kEvalScale + 0.5);
  play.seed = seed;
  return play;
}

}  // namespace orv::tool
