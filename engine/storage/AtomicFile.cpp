/*
 * Replaces, reads and backs up whole files through POSIX calls and standard streams. Failures come
 * back as return values, with a message if the caller passed an error string. Replacement prepares
 * the new content under a temporary name and touches the target only by a rename.
 */
#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Reads errno, so call it before any cleanup such as close or unlink, which may overwrite it.
std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The same folder keeps the rename within one file system. mkstemp fills in the X's in place,
    // so tmpl then holds the real name.
    std::string tmpl = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        if (error) *error = ErrnoText("cannot create a temporary file beside", path);
        return false;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // One write may take only part: if 4096 of 10000 bytes go out, the next round sends the
    // remaining 5904.
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = ErrnoText("cannot write", tmpl);
            ::close(fd);
            ::unlink(tmpl.c_str());
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    ::fchmod(fd, 0644);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        if (error) *error = ErrnoText("cannot flush", tmpl);
        ::unlink(tmpl.c_str());
        return false;
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        if (error) *error = ErrnoText("cannot replace", path);
        ::unlink(tmpl.c_str());
        return false;
    }
    // Makes the rename itself durable. The new content is already in place, so failing here does
    // not change the result.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = ErrnoText("cannot open", path);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Checks the input stream, not ss: an empty file sets ss's fail bit but still counts as read.
    if (in.bad()) {
        if (error) *error = ErrnoText("cannot read", path);
        return false;
    }
    *bytes = std::move(ss).str();
    return true;
}

std::string KeepCopyBeside(const std::string& path, const std::string& suffix) {
    namespace fs = std::filesystem;
    std::string name = path + "." + suffix;
    // Tries "-2" up to "-999". If all are taken, the copy below refuses to overwrite and the
    // result is empty.
    for (int i = 2; fs::exists(name) && i < 1000; ++i) {
        name = path + "." + suffix + "-" + std::to_string(i);
    }
    std::error_code ec;
    fs::copy_file(path, name, fs::copy_options::none, ec);
    return ec ? std::string() : name;
}

}  // namespace engine
