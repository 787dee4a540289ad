// A library for LD_PRELOAD under which iconv_open always fails (EINVAL), as
// on a system without the conversion modules: what still works must not
// need iconv.

#include <cerrno>
#include <iconv.h>

extern "C" iconv_t iconv_open(const char* /*to*/, const char* /*from*/) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}
