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
    // A signal that the observer must see cuts every wait short, so a wait
    // that only a signal ends (opening a FIFO) needs no slices. False where
    // what it looks for can come without a signal.
    virtual bool signals_cut_waits() const { return true; }

  protected:
    ~ReadObserver() = default;
};

// What a run does while its target takes a long piece as many writes, or
// keeps a write waiting (a FIFO whose reader reads no more). The text screen
// acts on the break key and the noted signals here.
class WriteObserver {
  public:
    // Between two writes of the target, and while one waits: at once when a
    // signal cuts the wait short, and at least every kWaitSliceMs.
    virtual void during_write() = 0;

  protected:
    ~WriteObserver() = default;
};

// The longest stretch that a watched wait goes without asking its observer.
inline constexpr int kWaitSliceMs = 50;

} // namespace join
