#pragma once

// Test helper: sends standard error into a temporary file for the lifetime of the object, so
// that a test can read back what the trace sink wrote. The trace is switched on meanwhile
// (it is off by default) and flushed before each read.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/trace_sink.h"

class StderrCapture {
public:
    StderrCapture() {
        char path[] = "/tmp/velmora_stderr_XXXXXX";
        fd_ = ::mkstemp(path);
        ::unlink(path);
        flushTrace();
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(fd_, STDERR_FILENO);
        wasEnabled_ = traceEnabled();
        setTraceEnabled(true);
    }
    ~StderrCapture() {
        setTraceEnabled(wasEnabled_);
        flushTrace();
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        ::close(fd_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written to standard error so far.
    std::string text() const {
        flushTrace();
        std::string all;
        char buffer[4096];
        off_t offset = 0;
        for (;;) {
            const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
            if (n <= 0) break;
            all.append(buffer, static_cast<std::size_t>(n));
            offset += n;
        }
        return all;
    }

private:
    int fd_ = -1;
    int saved_ = -1;
    bool wasEnabled_ = false;
};
