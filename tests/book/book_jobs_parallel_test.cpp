// A round's jobs on several threads: each job's result depends on nothing
// but the job, so one thread, three threads and the jobs in reverse order
// give the same results, and a leaf's best move is one outside the book.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/book_build.h"
#include "book/book_fixtures.h"
#include "learned/random_eval.h"

namespace orv {
namespace {

using book::BookJob;
using book::BookResult;

TEST(BookJobs, SameResultsOnAnyThreadsAndInAnyOrder) {
  const book::BookSearch search = test::SmallSearch();
  const learned::LearnedEval& eval = test::RandomEval();
  const BookFile book = test::GrownBook(8, 8);
  const book::ExpandLimits limits{16 * 128, 32 * 128, 60, 8};
  const std::vector<BookJob> jobs = book::PlanBookRound(book, limits);
  ASSERT_GE(jobs.size(), 6u);
  ASSERT_TRUE(std::any_of(jobs.begin(), jobs.end(), [](const BookJob& j) { return !j.fresh; }));

  const std::vector<BookResult> one =
      book::RunBookJobs(eval, jobs, search, 1, size_t{1} << 20, false);
  const std::vector<BookResult> three =
      book::RunBookJobs(eval, jobs, search, 3, size_t{1} << 20, false);
  std::vector<BookJob> reversed(jobs.rbegin(), jobs.rend());
  std::vector<BookResult> backwards =
      book::RunBookJobs(eval, reversed, search, 1, size_t{1} << 20, false);
  std::reverse(backwards.begin(), backwards.end());
  ASSERT_EQ(one.size(), jobs.size());
  ASSERT_EQ(three.size(), jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i)
    for (const std::vector<BookResult>* other :
         {&three, static_cast<const std::vector<BookResult>*>(&backwards)}) {
      const BookResult& a = one[i];
      const BookResult& b = (*other)[i];
      EXPECT_EQ(a.job.own, jobs[i].own);
      EXPECT_EQ(a.job.opp, jobs[i].opp);
      EXPECT_EQ(b.job.own, jobs[i].own);
      EXPECT_EQ(b.job.excluded, jobs[i].excluded);
      EXPECT_EQ(a.move, b.move) << "job " << i;
      EXPECT_EQ(a.value, b.value) << "job " << i;
      EXPECT_EQ(a.depth, b.depth) << "job " << i;
      EXPECT_EQ(a.nodes, b.nodes) << "job " << i;
    }
  for (const BookResult& r : one) {
    const Bits legal = LegalMoves(r.job.own, r.job.opp);
    ASSERT_NE(r.move, kNoSquare);
    EXPECT_TRUE((legal & ~r.job.excluded) >> r.move & 1);
    EXPECT_EQ(r.depth, search.depth);
  }
}

}  // namespace
}  // namespace orv
