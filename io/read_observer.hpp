#pragma once
// What a run does while its source keeps it waiting. The text screen brings
// the terminal up to date and acts on the break key and on window and job
// control signals here; a run that installs none just waits.

namespace join {

class ReadObserver {
  public:
    // The source has nothing to give at once, or is being opened (opening a
    // FIFO waits for its writer): the reader is about to wait for it.
    virtual void before_wait() = 0;
    // A signal cut the wait short, or the wait has gone on for another slice
    // of time (kWaitSliceMs); the wait goes on after this returns.
    virtual void during_wait() = 0;
    // A read brought bytes; one very long line takes many reads.
    virtual void after_read() = 0;

  protected:
    ~ReadObserver() = default;
};

// The longest stretch that a watched wait goes without asking its observer.
inline constexpr int kWaitSliceMs = 50;

} // namespace join
