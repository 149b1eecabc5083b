/*
 * Gives a monotonic nanosecond clock and this process's current and peak resident memory. The
 * memory figures are read as kB from /proc/self/status and returned in MB, or -1 when the field is
 * absent.
 */
#include "processstats.h"

#include <time.h>

#include <fstream>
#include <string>

namespace qvbench {

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

namespace {

double statusMB(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string name;
    while (in >> name) {
        if (name == key) {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

} // namespace

double peakResidentMB()
{
    return statusMB("VmHWM:");
}

double residentMB()
{
    return statusMB("VmRSS:");
}

bool resetPeakResident()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return bool(out);
}

} // namespace qvbench
