// Colours for a 10,000 x 1,000 node grid from a 103-node scale, interpolated
// and discrete, on one thread and on all cores. Prints nanoseconds per call.
#include "qmColorScale.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TqmColorScale scale;
    scale.InitPredefined("Depth Of Good Conductor");
    const long n = 10'000'000;
    std::vector<double> values(static_cast<size_t>(n));
    for (int order = 0; order < 2; ++order) {
        // order 0: a smooth surface (neighbouring nodes have near values);
        // order 1: values in scattered order (worst case for branch prediction).
        for (long i = 0; i < n; ++i) {
            const long k = order == 0 ? i : (i * 7919) % n;
            values[static_cast<size_t>(i)] = -10.0 + 380.0 * static_cast<double>(k) / static_cast<double>(n);
        }
        std::printf("%s values\n", order == 0 ? "smooth" : "scattered");
        for (bool discrete : {false, true}) {
            scale.SetDiscrete(discrete);
            std::uint64_t sum = 0;
            auto t0 = std::chrono::steady_clock::now();
            for (long i = 0; i < n; ++i)
                sum += static_cast<std::uint32_t>(scale.GetColor(values[static_cast<size_t>(i)]));
            auto t1 = std::chrono::steady_clock::now();
            const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(n);
            std::printf("%s, 1 thread: %.1f ns per value (checksum %llu)\n", discrete ? "discrete" : "interpolated", ns,
                        static_cast<unsigned long long>(sum));

            const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
            std::vector<std::thread> pool;
            std::vector<std::uint32_t> out(static_cast<size_t>(n));
            t0 = std::chrono::steady_clock::now();
            for (unsigned t = 0; t < threads; ++t)
                pool.emplace_back([&, t]() {
                    const long lo = n * t / threads, hi = n * (t + 1) / threads;
                    for (long i = lo; i < hi; ++i)
                        out[static_cast<size_t>(i)] =
                            static_cast<std::uint32_t>(scale.GetColor(values[static_cast<size_t>(i)]));
                });
            for (auto &th : pool)
                th.join();
            t1 = std::chrono::steady_clock::now();
            std::printf("%s, %u threads: %.2f ns per value\n", discrete ? "discrete" : "interpolated", threads,
                        std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(n));
        }
    }
    return 0;
}
