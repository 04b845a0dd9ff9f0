// The few file-system operations on the index's folder that the jobs need beyond the full-text library: the free
// space of its volume, moving, measuring and removing whole database folders, and the small files kept beside them.
// Paths are in the system code page, as the index path is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Bytes that this user may still write on the volume holding path, or that would hold it: a folder not made yet
// is asked about through the nearest folder above it that exists. Nothing when the system cannot tell.
std::optional<std::uint64_t> FreeBytesOnVolume(const std::string& path);

bool FolderExists(const std::string& path);
// True when path is a folder that holds nothing at all.
bool FolderIsEmpty(const std::string& path);
// Renames the folder from to the name to, on the same volume; false when it cannot (to exists, a file in from is
// open).
bool RenameFolder(const std::string& from, const std::string& to);
// Removes the folder and everything in it. True when it is gone afterwards (also when it never existed).
bool RemoveFolderTree(const std::string& path);
// The bytes of the files in the folder and below it.
std::uint64_t FolderSize(const std::string& path);

// The contents of a small file; nothing when it does not exist or cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path);
// Writes contents to a new file beside path and then puts it in path's place, so that a reader (or a client that
// dies meanwhile) finds the old contents or the new, never a part. False when either step failed.
bool ReplaceSmallFile(const std::string& path, std::string_view contents);
// An empty file that stands for a fact by being there: true when a file is at path, when one was made there
// (kept as it is if it was), when none is there any more.
bool FileExists(const std::string& path);
bool MakeEmptyFile(const std::string& path);
// Puts the file made at `made` in the place of path (replacing what is there) in one step.
bool ReplaceFileWith(const std::string& made, const std::string& path);
bool RemoveFile(const std::string& path);
