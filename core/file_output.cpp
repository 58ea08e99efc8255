/*
 * Writes files through a temporary file that mkstemp makes beside the target and that commit
 * renames over it, so a write that fails or is abandoned leaves an existing file whole.
 * PendingFile owns that temporary file: its constructor resolves links and sets permissions,
 * commit renames, and its destructor removes what was not committed. TextFileWriter and
 * write_bytes both finish through commit.
 */
#include "file_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "errors.h"

namespace torvan {

PendingFile::PendingFile(const std::filesystem::path& target, Links links) : target_(target) {
    std::error_code ec;
    const bool link = std::filesystem::is_symlink(target, ec);
    if (link && links == Links::write_through) {
        const auto real = std::filesystem::canonical(target, ec);
        if (!ec) target_ = real;
    }
    // A link that is replaced is no folder, whatever it names.
    const bool folder = link && links == Links::replace ? false : std::filesystem::is_directory(target_, ec);
    if (folder) throw IoError("Cannot create " + target.string());
    const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : ".";
    // Kept in the target's folder so that the rename at commit stays on one file system; the
    // leading dot hides the file, and mkstemp replaces the six X.
    std::string name = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw IoError("Cannot create " + target.string());
    // mkstemp makes the file private; it gets the mode of the file it replaces, or the usual
    // mode of a new file.
    struct stat old {};
    mode_t mode;
    // lstat: a link that is replaced lends no mode of its target.
    if (::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is restored at once; with a mask of 022
        // a new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool mode_set = ::fchmod(fd, mode) == 0;
    ::close(fd);
    temp_ = name;
    // The file is reopened by name with truncation; a failed fchmod leaves the stream closed, so
    // the branch below removes the file.
    if (mode_set) out_.open(temp_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        std::filesystem::remove(temp_, ec);
        throw IoError("Cannot create " + target.string());
    }
}

PendingFile::~PendingFile() {
    if (committed_) return;
    out_.close();
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
}

void PendingFile::commit() {
    out_.close();
    std::error_code ec;
    if (out_) std::filesystem::rename(temp_, target_, ec);
    // A failed write or rename leaves committed_ false, so the destructor still removes the
    // temporary file.
    if (!out_ || ec) throw IoError("Cannot write " + target_.string());
    committed_ = true;
}

TextFileWriter::TextFileWriter(const std::filesystem::path& path, Links links) : path_(path), file_(path, links) {}

void TextFileWriter::line(std::string_view text) {
    std::ofstream& out = file_.stream();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.write("\r\n", 2);
    if (!out) throw IoError("Cannot write " + path_.string());
}

void TextFileWriter::close() { file_.commit(); }

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    PendingFile file(path);
    file.stream().write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.commit();
}

}  // namespace torvan
