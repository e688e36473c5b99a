// The network module's step in the library's lifecycle. A session lives for the process: the
// display mode's set-up and ShutdownDevices leave it alone, and WinMain closes it at the end.
#pragma once

// Process end: closes a session the program left open (ShutdownNetwork); returns true.
bool StopNetwork();
