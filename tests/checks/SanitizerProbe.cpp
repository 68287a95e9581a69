// Planted faults for the sanitizer build: the run must report each of them
// (tests kv_sanitizer_reports_*). The sizes come from the command line so
// that no compiler sees the fault ahead.
#include <cstdlib>
#include <cstring>
#include <limits>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const int n = std::atoi(argv[2]);
    if (std::strcmp(argv[1], "heap-overflow") == 0) {
        int *values = new int[static_cast<std::size_t>(n)];
        values[n] = 1; // one past the end
        const int read = values[0];
        delete[] values;
        return read == 1 ? 0 : 1;
    }
    if (std::strcmp(argv[1], "signed-overflow") == 0) {
        int v = std::numeric_limits<int>::max() - n;
        v += n + 1;
        return v == 0 ? 0 : 1;
    }
    if (std::strcmp(argv[1], "use-after-free") == 0) {
        int *values = new int[static_cast<std::size_t>(n)];
        delete[] values;
        return values[0];
    }
    return 2;
}
