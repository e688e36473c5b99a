// The scene part of scale-bench: library cube drawing against raw Direct3D 9 on one device.
#pragma once

using BenchPrint = void (*)(const char* format, ...);

// Needs a 3D display mode; leaves no entity behind.
void MeasureScene(BenchPrint print);
