#pragma once
// The writing end of a FIFO, held by the test. It is opened for reading and
// writing, so that opening it never waits for the tool; the tool sees the
// end of its input once the test closes it.

#include <string>

namespace testing_support {

class FifoWriter {
  public:
    explicit FifoWriter(const std::string& path);
    ~FifoWriter();
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    void write(const std::string& bytes);
    void close();

  private:
    int fd_ = -1;
};

} // namespace testing_support
