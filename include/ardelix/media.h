/// \file
/// Sound, music and movies: the movie functions (\ref movies); the sound functions come with
/// ardelix/sound.h (\ref sound).
#pragma once

#include "ardelix/movies.h"
