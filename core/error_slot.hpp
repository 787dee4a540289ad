#pragma once
// The sticky error number of the facility's classes: an operation that
// fails leaves its error number here, and the check after it takes it.
// A class inherits it privately and makes take_error() public with a
// using-declaration, or holds one for an error of its own part.

namespace join {

class ErrorSlot {
  public:
    // The number left by the last operation that failed, or 0; taking it
    // clears it, so each check sees only what came since the one before.
    [[nodiscard]] int take_error() {
        const int e = error_;
        error_ = 0;
        return e;
    }
    void set_error(int error) { error_ = error; }
    bool failed() const { return error_ != 0; }

  private:
    int error_ = 0;
};

} // namespace join
