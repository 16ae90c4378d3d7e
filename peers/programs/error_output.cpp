#include "peers/programs/error_output.h"

#include <sys/mman.h>
#include <unistd.h>

ErrorOutput::ErrorOutput() : fd_(::memfd_create("velmora-program-errors", MFD_CLOEXEC)) {}

ErrorOutput::~ErrorOutput() {
    if (fd_ >= 0) ::close(fd_);
}

std::string ErrorOutput::text() const {
    if (fd_ < 0) return {};
    char buffer[4096];
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, 0);
    std::string text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}
