// Faults caused for real on the built programs: each gives its report and
// exit code, and no file that the run was not writing changes.

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/support/built_tools.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/tmux_session.hpp"

using namespace testing_support;

namespace {

const std::string kGapjoin = built_tools::gapjoin;
const std::string kGapjoinScreen = built_tools::gapjoin_screen;
const std::string kLenjoinScreen = built_tools::lenjoin_screen;

// The tool's report, without the digits that tell the check site.
std::string report_kind(const std::string& tool, const std::string& out) {
    // The first line of gapjoin's report holds the code address, so what follows it is returned.
    // On the screen "Runtime error " is 14 bytes and the number three, so 17 bytes leave out the
    // position. A gapjoin output with no line end comes back whole.
    if (tool == kGapjoin) {
        const auto nl = out.find('\n');
        return nl == std::string::npos ? out : out.substr(nl + 1);
    }
    return out.substr(0, std::min<std::size_t>(out.size(), 17)); // "Runtime error NNN"
}

// A tool other than kGapjoin goes through setsid, which starts a session with no controlling
// terminal; -w waits for the tool and hands on its exit status. argv[0] is read here, so argv must
// not be empty.
RunResult run_in(const std::string& dir, std::vector<std::string> argv, RunOptions options = {}) {
    options.cwd = dir;
    if (argv[0] != kGapjoin) argv.insert(argv.begin(), {"/usr/bin/setsid", "-w"});
    return run_process(argv, options);
}

// About 24 MiB, meant to keep a run busy long enough for a kill within a quarter of a second to
// land in it. The fixed seed gives the same text on each call.
std::string big_source() {
    std::string src;
    std::mt19937 rng(7);
    while (src.size() < (24u << 20)) {
        const int words = 3 + static_cast<int>(rng() % 9);
        for (int w = 0; w < words; ++w)
            src +=
                (w ? " " : "  ") + std::string(1 + rng() % 9, 'a' + static_cast<char>(rng() % 26));
        // About one line in five ends in a hyphen, to be joined without a blank; of the others
        // about one in seven is followed by an empty line.
        src += rng() % 5 == 0 ? "-\r\n" : rng() % 7 == 0 ? "\r\n\r\n" : "\r\n";
    }
    return src;
}

} // namespace

TEST(Faults, KilledAtRandomPointsLeavesSourceAndAPrefix) {
    TempDir dir;
    const std::string src = big_source();
    write_file(dir.file("book.txt"), src);
    for (const auto& tool : {kGapjoin, kLenjoinScreen}) {
        RunOptions complete;
        complete.input = "60\n";
        ASSERT_EQ(run_in(dir.path(), {tool, "book.txt"}, complete).status, 0);
        const std::string full = read_file(dir.file("book.tx~"));
        std::mt19937 rng(42);
        int cut_short = 0;
        // The runs share one directory, so a kill before the target is opened leaves what the run
        // before wrote. That is a prefix of full as well, so both checks below still hold.
        for (int i = 0; i < 6; ++i) {
            RunOptions options;
            options.input = "60\n";
            options.kill_after_ms = 5 + static_cast<int>(rng() % 250);
            const auto r = run_in(dir.path(), {tool, "book.txt"}, options);
            const std::string part = read_file(dir.file("book.tx~"));
            EXPECT_EQ(full.compare(0, part.size(), part), 0)
                << tool << " killed after " << options.kill_after_ms << " ms";
            // The target reaches its file in whole 128-byte blocks only.
            EXPECT_TRUE(part == full || part.size() % 128 == 0)
                << tool << " killed after " << options.kill_after_ms << " ms: " << part.size();
            // A run that beats the timer ends with another status. Without this count the test
            // would pass even if no kill had landed.
            if (r.status == 128 + SIGKILL) ++cut_short;
        }
        EXPECT_GT(cut_short, 0) << tool << ": no run was killed mid-way";
        // Compared inside EXPECT_TRUE, so that a failure does not print both texts of 24 MiB.
        EXPECT_TRUE(read_file(dir.file("book.txt")) == src) << tool;
    }
}

// The screen's exit status is the number of the run-time error. It is 101 both for the file size
// limit and for a full device, where the line console tells I/O error 27 from 28.
TEST(Faults, DiskFullAndFileSizeLimitOnTheScreen) {
    TempDir dir;
    std::string src;
    for (int i = 0; i < 3000; ++i)
        src += "word " + std::to_string(i) + "\r\n";
    write_file(dir.file("a.txt"), src);
    RunOptions limited;
    limited.file_size_limit = 128 * 20;
    const auto r = run_in(dir.path(), {kGapjoinScreen, "a.txt"}, limited);
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(report_kind(kGapjoinScreen, r.output), "Runtime error 101");
    const std::string written = read_file(dir.file("a.tx~"));
    EXPECT_EQ(written.size(), 128u * 20); // whole blocks only
    EXPECT_EQ(written.substr(0, 7), " word 0");

    ASSERT_EQ(unlink(dir.file("a.tx~").c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", dir.file("a.tx~").c_str()), 0);
    const DeviceFullTurn turn;
    const auto full = run_in(dir.path(), {kGapjoinScreen, "a.txt"});
    EXPECT_EQ(full.status, 101);
    EXPECT_EQ(read_file(dir.file("a.txt")), src);
}

TEST(Faults, FileSizeLimitLeavesAPrefixAsThePagesSay) {
    std::string src;
    for (int i = 0; i < 3000; ++i)
        src += "word " + std::to_string(i) + "\r\n";
    for (const auto& tool : {kGapjoin, kGapjoinScreen}) {
        const std::string name = tool.substr(tool.find_last_of('/') + 1);
        TempDir dir;
        write_file(dir.file("a.txt"), src);
        ASSERT_EQ(run_in(dir.path(), {tool, "a.txt"}).status, 0) << name;
        const std::string full = read_file(dir.file("a.tx~"));
        // What the page says of a target that a failure left.
        const std::string page =
            read_file(std::string(built_tools::manual_pages) + "/" + name + ".1");
        const auto at = page.find("After a failure the target is incomplete");
        ASSERT_NE(at, std::string::npos) << name;
        // The page's account runs from that sentence to the next .PP, or to the end of the page if
        // there is none, since substr clips the length.
        const std::string account = page.substr(at, page.find(".PP", at) - at);
        // 2560 is twenty blocks of 128. 1000 is seven blocks and 104 bytes, so the eighth block is
        // written in part, and a page that promised whole blocks would fail the check below.
        for (const long limit : {128L * 20, 1000L}) {
            const std::string what = name + " under a limit of " + std::to_string(limit);
            RunOptions limited;
            limited.file_size_limit = limit;
            const auto r = run_in(dir.path(), {tool, "a.txt"}, limited);
            EXPECT_EQ(r.status, tool == kGapjoin ? 1 : 101) << what;
            const std::string written = read_file(dir.file("a.tx~"));
            EXPECT_EQ(written, full.substr(0, static_cast<std::size_t>(limit))) << what;
            EXPECT_NE(account.find("prefix"), std::string::npos) << what << ": " << account;
            if (account.find("whole blocks") != std::string::npos) {
                EXPECT_EQ(written.size() % 128, 0u) << what << ": " << account;
            }
        }
    }
}

TEST(Faults, OpeningFailuresChangeNoFile) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> prepare;
        std::string source;
        std::string console_report; // gapjoin's second line
        int screen_code;
        bool as_nobody = false;
    };
    // 5000 bytes are past both Linux limits, 255 for a name and 4096 for a path. The long path has
    // parts of 200 bytes and 407 in all, so there the missing directory alone is the failure. Both
    // give the same report and number 3.
    const std::vector<Case> cases = {
        {"source is a directory", [](TempDir& d) { mkdir(d.file("d.txt").c_str(), 0755); }, "d.txt",
         "File access denied.\r\n", 5},
        {"target directory not writable",
         [](TempDir& d) {
             mkdir(d.file("ro").c_str(), 0755);
             write_file(d.file("ro/a.txt"), "text\r\n");
             // Mode 0555 lets the source be read but no target be created. Root would ignore the
             // mode, so the case runs as another user, for whom the directory above is opened.
             chmod(d.file("ro").c_str(), 0555);
             chmod(d.path().c_str(), 0777);
         },
         "ro/a.txt", "File access denied.\r\n", 5, true},
        {"name too long for the host", [](TempDir&) {}, std::string(5000, 'n'),
         "Invalid filename.\r\n", 3},
        {"missing directory on a long path", [](TempDir&) {},
         std::string(200, 'p') + "/" + std::string(200, 'q') + "/a.txt", "Invalid filename.\r\n",
         3},
    };
    for (const auto& tool : {kGapjoin, kGapjoinScreen}) {
        for (const auto& c : cases) {
            TempDir dir;
            c.prepare(dir);
            // Taken after prepare, so the comparison at the end counts just what the run did: a
            // target created too early would show as an extra entry.
            const auto before = snapshot(dir.path());
            RunOptions options;
            options.as_nobody = c.as_nobody;
            const auto r = run_in(dir.path(), {tool, c.source}, options);
            if (tool == kGapjoin) {
                EXPECT_EQ(r.status, 1) << c.what;
                EXPECT_EQ(report_kind(tool, r.output), c.console_report) << c.what;
            } else {
                EXPECT_EQ(r.status, c.screen_code) << c.what;
            }
            EXPECT_EQ(snapshot(dir.path()), before) << tool << ": " << c.what;
        }
    }
}

TEST(Faults, AwkwardNamesAreTakenWhole) {
    // Nineteen parts of 201 bytes, one of 173 and "file.txt" make 3819 + 173 + 8 = 4000. The test
    // also uses the name with the directory's path in front, and the sum has to stay below Linux's
    // 4096.
    std::string deep;
    for (int i = 0; i < 19; ++i)
        deep += std::string(200, static_cast<char>('a' + i)) + "/";
    deep += std::string(172, 't') + "/";
    const std::vector<std::string> names = {
        "with blanks.txt", "new\nline.txt", "-leading-dash.txt", "bad\xff\xfe utf8.txt",
        deep + "file.txt", // a path of 4000 bytes
    };
    for (const auto& tool : {kGapjoin, kGapjoinScreen}) {
        for (const auto& name : names) {
            TempDir dir;
            const auto slash = name.find_last_of('/');
            if (slash != std::string::npos) {
                const std::string mkdir_p = "mkdir -p '" + dir.file(name.substr(0, slash)) + "'";
                ASSERT_EQ(std::system(mkdir_p.c_str()), 0);
            }
            write_file(dir.file(name), "one\r\ntwo\r\n");
            write_file(dir.file("bystander.txt"), "untouched");
            auto before = snapshot(dir.path());
            const auto r = run_in(dir.path(), {tool, name});
            EXPECT_EQ(r.status, 0) << tool << " [" << name.substr(0, 40) << "]";
            const std::string target = name.substr(0, name.size() - 1) + "~";
            EXPECT_EQ(read_file(dir.file(target)), " one two") << name.substr(0, 40);
            auto after = snapshot(dir.path());
            // With the target taken out the two snapshots must be equal, so a leftover temporary
            // file would fail here.
            after.erase(target);
            EXPECT_EQ(after, before) << name.substr(0, 40);
        }
    }
}

TEST(Faults, TargetFifoNeverWaits) {
    for (const auto& tool : {kGapjoin, kGapjoinScreen}) {
        TempDir dir;
        std::string src;
        for (int i = 0; i < 20000; ++i)
            src += "word " + std::to_string(i) + "\r\n";
        write_file(dir.file("a.txt"), src);
        ASSERT_EQ(mkfifo(dir.file("a.tx~").c_str(), 0644), 0);

        // No reader: the report at once. (The deadline only keeps a hang from stalling the suite.)
        RunOptions no_reader;
        no_reader.kill_after_ms = 20000;
        // Opening a FIFO for writing without a reader either waits or, with O_NONBLOCK, fails with
        // ENXIO, 6 on Linux. The second is wanted here; the first would last until the deadline.
        const auto r = run_in(dir.path(), {tool, "a.txt"}, no_reader);
        EXPECT_EQ(r.status, tool == kGapjoin ? 1 : 6) << tool;
        EXPECT_EQ(report_kind(tool, r.output),
                  tool == kGapjoin ? "I/O error 6.\r\n" : "Runtime error 006")
            << tool;

        // A reader that takes nothing until the FIFO is full: the run waits for it
        // as any writer does, and the reader gets every byte.
        const int reader = open(dir.file("a.tx~").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        // run_in returns when the tool has ended, so it needs a thread of its own while this one
        // reads.
        std::thread run([&] { EXPECT_EQ(run_in(dir.path(), {tool, "a.txt"}).status, 0) << tool; });
        // A FIFO on Linux holds 65536 bytes by default and the text has 208890, so once it is full
        // the tool has to wait. Reading sooner would not do: with no writer yet, read gives 0 and
        // the loop below would take that for the end. This is EXPECT, not ASSERT, because
        // returning with the thread unjoined would end the whole program.
        EXPECT_TRUE(wait_for([&] {
            int queued = 0;
            return ioctl(reader, FIONREAD, &queued) == 0 && queued >= 65536;
        }));
        std::string received;
        for (;;) {
            pollfd p{reader, POLLIN, 0};
            poll(&p, 1, 20000);
            char buf[65536];
            const ssize_t n = read(reader, buf, sizeof buf);
            // 0 means that the writer has closed. EAGAIN means that nothing is there at the
            // moment, so the loop polls again.
            if (n == 0 || (n < 0 && errno != EAGAIN)) break;
            if (n > 0) received.append(buf, static_cast<std::size_t>(n));
        }
        run.join();
        close(reader);
        std::string expected;
        for (int i = 0; i < 20000; ++i)
            expected += " word " + std::to_string(i);
        EXPECT_TRUE(received == expected) << tool << ": " << received.size() << " bytes";
    }
}

TEST(Faults, TargetNameByTheNamesOwnBytesInEveryLocale) {
    TempDir locales;
    RunOptions quiet;
    quiet.capture_stderr = true;
    // Whether the locale was built is judged by its LC_CTYPE file below, not by the status of
    // localedef.
    run_process({"/usr/bin/localedef", "-i", "ru_RU", "-f", "KOI8-R", locales.file("ru_RU.KOI8-R")},
                quiet);
    ASSERT_TRUE(file_exists(locales.file("ru_RU.KOI8-R/LC_CTYPE")))
        << "localedef could not build a KOI8-R locale (Debian package locales)";
    const std::vector<std::pair<std::string, std::vector<std::string>>> locale_envs = {
        {"C.UTF-8", {"LC_ALL=C.UTF-8"}},
        {"C", {"LC_ALL=C"}},
        {"KOI8-R", {"LOCPATH=" + locales.path(), "LC_ALL=ru_RU.KOI8-R"}},
    };
    // The rule is the same in each locale: if all the bytes form valid UTF-8 the last character
    // goes, otherwise the last byte. "книга" has ten bytes and loses two; \xe1\xa0\xa4 is one
    // character, so just the tilde is left; in the last name \xff spoils the whole, so \x8f goes
    // and \xd1 stays. Code that followed the locale would drop a single byte of "книга" under
    // KOI8-R.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"книга", "книг~"},                            // valid UTF-8: its last character goes
        {"\xaa\xad\xa8\xa3\xa0", "\xaa\xad\xa8\xa3~"}, // CP866, not UTF-8: its last byte
        {"\xe1\xa0\xa4", "~"},                         // CP866 that is valid UTF-8 as a whole
        {"bad\xff-\xd1\x8f", "bad\xff-\xd1~"},         // UTF-8 at the end only: one byte
    };
    for (const auto& [locale, env] : locale_envs) {
        // The screen tools name their targets by the same code: one locale for them.
        const std::vector<std::string> tools = {kGapjoin, kGapjoinScreen};
        for (const auto& tool : locale == "KOI8-R" ? tools : std::vector<std::string>{kGapjoin}) {
            for (const auto& [source, target] : names) {
                TempDir dir;
                write_file(dir.file(source), "one\r\ntwo\r\n");
                RunOptions options;
                options.env = env;
                const auto r = run_in(dir.path(), {tool, source}, options);
                auto made = snapshot(dir.path());
                made.erase(source);
                EXPECT_EQ(r.status, 0) << tool << " in " << locale << ": " << source;
                // begin() below needs an entry, and a second one would be a file besides the
                // target.
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made.begin()->first, target) << tool << " in " << locale;
            }
        }
    }
}
