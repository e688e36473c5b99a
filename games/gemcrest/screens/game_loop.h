// The game's frame loop, from the title to the player's (or the test's) quitting.
#pragma once

#include <string>

#include "screens/gemcrest.h"

void RunGame(const CommandLine& command, const GameSettings& settings, const std::string& name,
             const GameAssets& assets);
