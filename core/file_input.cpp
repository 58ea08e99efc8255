/*
 * Loads a whole file into memory through POSIX calls, turning a missing, non-regular or oversized
 * file into IoError, and gives readers bounds-checked slices of those bytes.
 */
#include "file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace torvan {
namespace {

// Closes the descriptor however the load ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        // A failed open leaves fd negative, and nothing is closed.
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

FileBytes FileBytes::load(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    const std::string name = path.string();
    const Descriptor d{::open(name.c_str(), O_RDONLY | O_CLOEXEC)};
    if (d.fd < 0) throw IoError(errno == ENOENT ? "File not found: " + name : "Cannot open " + name);
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) throw IoError("Cannot read " + name);
    // A directory or device is reported as not found.
    if (!S_ISREG(st.st_mode)) throw IoError("File not found: " + name);
    // Checked before allocating, so an oversized file costs no memory.
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes)
        throw IoError("File too large: " + file_part(name));
    FileBytes f;
    f.size_ = static_cast<std::size_t>(st.st_size);
    // Not zeroed first: every byte is about to be overwritten by the file.
    f.data_ = std::make_unique_for_overwrite<uint8_t[]>(f.size_);
    std::size_t done = 0;
    while (done < f.size_) {
        const ssize_t n = ::read(d.fd, f.data_.get() + done, f.size_ - done);
        // EINTR is retried; a return of 0 means the file ended before its fstat size, so it is
        // refused.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw IoError("Cannot read " + name);
        done += static_cast<std::size_t>(n);
    }
    return f;
}

Bytes ByteView::span(std::size_t off, std::size_t count) const {
    // has() avoids off + count, which could wrap around for huge counts.
    if (!has(off, count))
        refuse("Read beyond end of file (offset " + std::to_string(off) + ", file of " + std::to_string(b_.size()) +
               " bytes)");
    return b_.subspan(off, count);
}

std::string ByteView::text(std::size_t off, std::size_t count) const {
    return std::string(as_text(span(off, count)));
}

}  // namespace torvan
