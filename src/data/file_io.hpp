// The system calls the data floor's own files are written with: a write that goes on until every
// byte is out (or says why not, in errno), and the flush of a folder after a rename in it.
#pragma once

#include <cstddef>
#include <filesystem>

namespace rostella {

// Writes n bytes at fd's position; false with errno set when the system refuses part of them.
bool write_fully(int fd, const void* data, std::size_t n);

// Makes a rename in dir survive a crash; a folder that cannot be opened is no error.
void sync_folder(const std::filesystem::path& dir);

}  // namespace rostella
