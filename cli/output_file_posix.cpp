#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "output_file.h"

namespace bbcolour::cli {

namespace {

// A name for the new file beside `target`, hidden and unlikely to be taken.
std::string TemporaryName(const std::string& target, int attempt) {
    const std::size_t slash = target.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, base) + "." + target.substr(base) + ".bbcolour-" + std::to_string(getpid()) + "-" +
           std::to_string(attempt);
}

}  // namespace

bool OutputFile::Open(const char* path) {
    target_ = path;
    // Through a symbolic link to the file it names, which keeps the link.
    struct stat info;
    if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = realpath(path, nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    const bool exists = stat(target_.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        direct_ = true;
        stream_ = std::fopen(target_.c_str(), "wb");
        return stream_ != nullptr;
    }
    // A file without a name in the target's folder, linked in only when it
    // is complete: nothing is left behind if the process dies before.
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, removed on failure.
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            temporary_ = TemporaryName(target_, attempt);
            fd = open(temporary_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) temporary_.clear();
    }
    if (fd < 0) return false;
    // A file that is replaced keeps its permissions.
    if (exists) fchmod(fd, info.st_mode & 07777);
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        const int error = errno;
        close(fd);
        Discard();
        errno = error;
        return false;
    }
    return true;
}

bool OutputFile::Commit() {
    bool ok = std::fflush(stream_) == 0 && (direct_ || fsync(fileno(stream_)) == 0);
    int error = errno;
    if (ok && !direct_ && temporary_.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fileno(stream_));
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary_ = TemporaryName(target_, attempt);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            error = errno;
            temporary_.clear();
            if (error != EEXIST) break;
        }
        ok = !temporary_.empty();
    }
    if (ok && !temporary_.empty()) {
        ok = rename(temporary_.c_str(), target_.c_str()) == 0;
        error = errno;
        if (ok) temporary_.clear();
    }
    if (std::fclose(stream_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    stream_ = nullptr;
    Discard();
    errno = error;
    return ok;
}

void OutputFile::Discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace bbcolour::cli
