// ParseGgfGame on any text: a refusal is one line; a game it accepts has its
// fields in range and reads back the same once written.

#include "ggf_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string text(reinterpret_cast<const char*>(data), size);
  GgfGame game;
  std::string why;
  if (!ParseGgfGame(text, game, why)) {
    fuzz::CheckGgfRefusal(why);
    return 0;
  }
  fuzz::CheckGgfFields(game);
  fuzz::CheckGgfRoundTrip(game);
  return 0;
}
