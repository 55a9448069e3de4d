#include "board/board.h"

#include "board/bitboard.h"

namespace orv {

namespace {
std::string NameOf(Square square, char columnA) {
  if (square.column < 1 || square.column > 8 || square.row < 1 || square.row > 8) return "--";
  return std::string{static_cast<char>(columnA + square.column - 1),
                     static_cast<char>('0' + square.row)};
}
}  // namespace

std::string SquareName(Square square) { return NameOf(square, 'A'); }
std::string LowerSquareName(Square square) { return NameOf(square, 'a'); }

void StandardPosition(Board& board, Side& side) {
  board = Board{};
  board.at(4, 4) = kWhite;
  board.at(5, 5) = kWhite;
  board.at(4, 5) = kBlack;
  board.at(5, 4) = kBlack;
  side = kBlack;
}

void PlayMove(const Board& board, int column, int row, Side side, Board& newBoard, uint8_t& legal) {
  const int sq = Offset(column, row);
  legal = 0;
  Bits flips = 0;
  if (board.cells[sq] == kEmpty) {
    const BitPosition p = ToBits(board, side);
    flips = Flips(p.own, p.opp, sq);
  }
  if (!flips) {
    if (&newBoard != &board) newBoard = board;
    return;
  }
  legal = 1;
  TurnDiscs(board, flips, newBoard);
  newBoard.cells[sq] = side;
}

void GenerateMoveMap(const Board& board, Side side, MoveMap& moveMap, uint8_t& moveCount) {
  const BitPosition p = ToBits(board, side);
  const Bits moves = LegalMoves(p.own, p.opp);
  MapFromBits(moves, moveMap);
  moveCount = static_cast<uint8_t>(PopCount(moves));
}

void ScanMoveMaps(const Board& board, Side side, MoveMap& ownMap, uint8_t& ownCount,
                  MoveMap& oppMap, uint8_t& oppCount) {
  const BitPosition p = ToBits(board, side);
  const Bits own = LegalMoves(p.own, p.opp);
  const Bits opp = LegalMoves(p.opp, p.own);
  MapFromBits(own, ownMap);
  MapFromBits(opp, oppMap);
  ownCount = static_cast<uint8_t>(PopCount(own));
  oppCount = static_cast<uint8_t>(PopCount(opp));
}

void CountDiscs(const Board& board, StabilityFeatures& features) {
  Bits black, white;
  ToColourBits(board, black, white);
  features.black.Discs = static_cast<int16_t>(PopCount(black));
  features.white.Discs = static_cast<int16_t>(PopCount(white));
}

bool SideHasMove(const Board& board, Side side) {
  MoveMap map;
  uint8_t count = 0;
  GenerateMoveMap(board, side, map, count);
  return count > 0;
}

bool GameOver(const Board& board) {
  return !SideHasMove(board, kBlack) && !SideHasMove(board, kWhite);
}

}  // namespace orv
