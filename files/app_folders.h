#pragma once

// The folders the program's files live in: the Linux stand-ins for the shell folders the
// program was designed around. Each ends without a separator; the "Harbrook" and "Velmora"
// subfolders are the callers'.

#include <filesystem>

// Where per-user data is kept (the local application-data folder): $XDG_DATA_HOME when it is
// an absolute path, else $HOME/.local/share.
std::filesystem::path localAppDataFolder();

// Where the installed program's read-only files are (the program-files folder):
// <install prefix>/share.
std::filesystem::path programFilesFolder();

// The user's home folder (the user-profile folder): $HOME, or the password entry's home when
// $HOME is not set.
std::filesystem::path userProfileFolder();
