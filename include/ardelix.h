// The one header an Ardelix program includes: every subsystem's interface, grouped by subsystem.
#pragma once

#include "ardelix/version.h"
#include "ardelix/shell.h"
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "ardelix/fonts.h"
#include "ardelix/input.h"
#include "ardelix/time.h"
#include "ardelix/strings.h"
#include "ardelix/packs.h"
#include "ardelix/files.h"
#include "ardelix/shell_services.h"
#include "ardelix/net.h"
#include "ardelix/sound.h"
#include "ardelix/scene3d.h"
#include "ardelix/media.h"
