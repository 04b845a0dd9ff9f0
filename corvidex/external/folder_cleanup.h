// Removal of the private folders that attachments are read in: whole, whatever a helper or a converter left in
// them, and of those that a client which no longer runs left behind.
#pragma once

#include <string>

// Removes folder (a full path, with or without a trailing backslash) and everything in it: files whatever their
// attributes, subfolders, and links to folders (never what they point to). False when anything stayed (a file
// that a process still holds open).
bool RemoveFolderTree(const std::wstring& folder);

// Removes the private folders (private_folder_name.h) in the user's temporary folder whose maker no longer runs:
// no process has its id, or the one that has it started after the folder was made (the id was given anew, to this
// process too). The folders of this process and of every other running one are left alone. Done once per process; later
// calls return at once.
void SweepLeftoverPrivateFolders();
