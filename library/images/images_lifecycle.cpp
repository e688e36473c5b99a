// The image registry's start and stop: a display mode begins with an empty registry, and its end
// deletes every image after the draw target and any pixel lock have let go of them.
#include "images/images_lifecycle.h"

#include "images/draw_target.h"
#include "images/image_record.h"
#include "images/pixel_lock.h"

void StartImages() {
    StopImages();
    CreateImageStore();
}

void StopImages() {
    ResetDrawTarget();
    DiscardLockScratch();
    DestroyImageStore();
}
