#pragma once

// Where a program the tests start writes its standard error: an anonymous file in memory (no
// pipe that could fill and hold the program, or break and end it), read back to say in the
// program's own words why it did not start.

#include <string>

class ErrorOutput {
public:
    ErrorOutput();
    ~ErrorOutput();
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;

    // The descriptor to make the program's standard error; -1 when it could not be made.
    int fd() const { return fd_; }
    // What the program wrote so far (its first few kilobytes), without the last line's end.
    std::string text() const;

private:
    int fd_ = -1;
};
