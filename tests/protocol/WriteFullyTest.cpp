/*
 * Tests WriteFully against real pipes: once while a timer signal keeps interrupting a write far
 * larger than the pipe, and once on descriptors that cannot take data. In the first test a reader
 * thread drains the pipe slowly and its result is compared with what was sent, while a counter in
 * the signal handler proves that interruptions happened.
 */
#include "protocol/WriteFully.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> interruptions{0};

void CountInterruption(int) {
    interruptions++;
}

// The i / 251 term breaks the 26-byte period that i * 7 alone would have, so losing exactly 26
// bytes shows too. Byte 251 is 'q', where i * 7 alone gives 'p'.
std::string Pattern(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; i++)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

// A blocked write that a signal interrupts returns what it wrote so far, or
// fails with EINTR; either way every byte must still arrive, in order.
TEST(WriteFully, SurvivesShortWritesAndInterruptions) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The 4 MiB sent below is 1024 times this capacity, so the writer has to block again and
    // again.
    fcntl(fds[1], F_SETPIPE_SZ, 4096);

    struct sigaction action = {}, previous = {};
    action.sa_handler = CountInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: the write must see the signal
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);

    const std::string bytes = Pattern(4 << 20);
    std::string received;
    std::thread reader([&] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGALRM);
        // SIGALRM goes to the process, so masking it here leaves it to the writing thread.
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        char chunk[1000];
        ssize_t n;
        while ((n = read(fds[0], chunk, sizeof chunk)) > 0) {
            received.append(chunk, static_cast<size_t>(n));
            usleep(20); // slower than the writer, so the pipe stays full
        }
    });

    itimerval every = {{0, 200}, {0, 200}};
    setitimer(ITIMER_REAL, &every, nullptr);
    bool written = WriteFully(fds[1], bytes.data(), bytes.size());
    // The timer stops before the old handler returns, since a late SIGALRM under the default
    // action would kill the test.
    itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    // The reader's loop ends only at end of file, so this must come before the join.
    close(fds[1]);
    reader.join();
    close(fds[0]);

    EXPECT_TRUE(written);
    EXPECT_GT(interruptions.load(), 0) << "the writes were never interrupted";
    ASSERT_EQ(received.size(), bytes.size());
    EXPECT_TRUE(received == bytes);
}

TEST(WriteFully, StopsAtARealError) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    // Without this, writing to a pipe that has no reader would kill the process by SIGPIPE instead
    // of failing with EPIPE.
    sigaction(SIGPIPE, &ignore, &previous);
    EXPECT_FALSE(WriteFully(fds[1], "OK\n", 3)) << "EPIPE must end the loop, not spin";
    sigaction(SIGPIPE, &previous, nullptr);
    close(fds[1]);

    EXPECT_FALSE(WriteFully(-1, "OK", 2));
    EXPECT_TRUE(WriteFully(-1, "", 0)) << "nothing to write is no error";
}

} // namespace
