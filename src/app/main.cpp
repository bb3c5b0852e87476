/*
 * Leaves with the option parser's code if it gives one, otherwise runs the game on the standard
 * streams.
 */
#include <iostream>

#include "app/core/Game.h"
#include "app/core/GameOptions.h"

int main(int argc, char** argv) {
  pl::GameOptions options;
  if (auto code = pl::ParseGameOptions(argc, argv, options)) return *code;
  pl::Game game(std::move(options));
  return game.Run(std::cin, std::cout, std::cerr);
}
