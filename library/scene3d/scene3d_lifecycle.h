// The steps the 3D scene contributes to the library's lifecycle list. ResetScene3D (public) runs
// first at shutdown, while the device still exists; the entity registry goes with the other
// registries; cameras keep the device transforms across a lost device.
#pragma once

// Shutdown: every entity freed with its surfaces and textures; the camera list, light slots and
// transparent queue emptied; every entity handle becomes invalid.
void StopScene3D();
// Shutdown: every terrain freed with its device buffers and textures (a terrain made for one
// device is not kept for the next); terrain handles become invalid.
void StopTerrains();
// Minimise: every camera saves the device's view, projection and world transforms, and the
// device's lights are turned off before the reset.
void InvalidateScene3DDeviceObjects();
// After a reset: every camera gives its saved transforms back (in creation order) and every
// enabled light in a light slot is applied again. Never fails.
void RestoreScene3DDeviceObjects();
