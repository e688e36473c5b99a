// The scratch copy that stands in for the back buffer, the front buffer or a render image while
// one of them is locked for pixel access (at most one such copy exists).
#pragma once

// Deletes the scratch without drawing it back (a new lock, or the registry going away).
void DiscardLockScratch();
