// The system calls the data floor's own files are written with: a write that goes on until every
// byte is out (or says why not, in errno), the flush of a folder after a rename in it, and the
// hidden temporary file a replacement is written in before it is renamed over its target.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace rostella {

// Writes n bytes at fd's position; false with errno set when the system refuses part of them.
bool write_fully(int fd, const void* data, std::size_t n);

// Makes a rename in dir survive a crash; a folder that cannot be opened is no error.
void sync_folder(const std::filesystem::path& dir);

// Creates (read and write), exclusively and with mode (less the umask), the hidden file ".NAME.<pid>.<n>"
// beside target (NAME its file name) and locks it (flock) for as long as it is open; returns its fd and sets
// temp, or -1 with errno. A program killed while writing one leaves it behind.
int create_temp_beside(const std::filesystem::path& target, mode_t mode, std::filesystem::path& temp);

// Removes from dir what create_temp_beside left there for the given file names when the program
// that made it is gone: its process no longer runs and nobody holds the file's lock. Another
// program's replacement in progress is left alone.
void remove_leftover_temps(const std::filesystem::path& dir, std::initializer_list<std::string_view> names);

}  // namespace rostella
