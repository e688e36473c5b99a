// Sound, music and movies.
#pragma once

#include "ardelix/movies.h"
