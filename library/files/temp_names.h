// Which names a program may give a temporary file: the file must land in the temporary folder
// itself, so anything that could name another folder or drive is refused before a path is built.
#pragma once

// True for a plain file name: not empty, no "\", "/" or ":" (drives, folders and alternate
// streams), no "..", no control characters, and not made only of dots and spaces (which Windows
// trims to the folder itself).
bool IsPlainFileName(const char* name);
