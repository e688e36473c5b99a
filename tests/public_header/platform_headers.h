// Every platform header a game program may include beside <ardelix.h>.
#pragma once

#include <windows.h>
#include <windowsx.h>
#include <d3dx9.h>
#include <dshow.h>
#include <dinput.h>
#include <dsound.h>
#include <vfw.h>
