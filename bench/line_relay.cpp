// The least a program can do between a court line and a board line: read a switch frame from one
// serial device and write a picture-sized frame to another, on one thread that waits in read(2).
// bench/line_floor.py runs it over the same pseudo-terminal pairs and the same harness as the
// engine's latency benchmark, so that the line's own cost can be set beside the engine's.
//
//   line_relay INPUT-DEVICE OUTPUT-DEVICE [FRAME-BYTES]
//
// Every 39 bytes read make one write of FRAME-BYTES (4109 by default: a whole RTD picture of 40
// positions) beginning with STX (0x02). Ends when the input line reports end of file or an error.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
bool MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: line_relay INPUT-DEVICE OUTPUT-DEVICE [FRAME-BYTES]\n");
        return 2;
    }
    const long frameBytes = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 4109;
    if (frameBytes < 1 || frameBytes > 65536) {
        std::fprintf(stderr, "line_relay: FRAME-BYTES must be 1 to 65536\n");
        return 2;
    }
    const int in = open(argv[1], O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int out = open(argv[2], O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (in < 0 || out < 0 || !MakeRaw(in) || !MakeRaw(out)) {
        std::perror("line_relay: cannot open the devices");
        return 1;
    }
    std::vector<unsigned char> frame(static_cast<std::size_t>(frameBytes), ' ');
    frame[0] = 0x02;
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    unsigned char buf[4096];
    std::size_t pending = 0;
    for (;;) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n <= 0) return 0;
        pending += static_cast<std::size_t>(n);
        for (; pending >= 39; pending -= 39) {
            std::size_t done = 0;
            while (done < frame.size()) {
                const ssize_t w = write(out, frame.data() + done, frame.size() - done);
                if (w <= 0) return 1;
                done += static_cast<std::size_t>(w);
            }
        }
    }
}
