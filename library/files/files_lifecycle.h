// The steps files, banks and folders add to the library's lifecycle: each registry is made when a
// display mode is entered and deleted, with everything in it, by ShutdownDevices; starting again
// replaces the previous registry and its objects.
#pragma once

// Memory banks (platform-free).
void StartBanks();
void StopBanks();

// The stream table (Windows): stopping closes every open file, then deletes the files of
// temporary streams and ends open directory searches.
void StartStreamTable();
void StopStreamTable();

// Named state machines (platform-free).
void StartStateMachines();
void StopStateMachines();
