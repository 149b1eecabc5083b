#pragma once

// Helpers shared by the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qvfuzz {

inline std::string_view bytes(const std::uint8_t *data, std::size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

// A broken property is a finding: say which one and stop like a crash does.
[[noreturn]] inline void fail(const char *what, std::string_view detail = {})
{
    std::fprintf(
        stderr, "fuzz property broken: %s\n%.*s\n", what, int(detail.size()), detail.data());
    std::abort();
}

} // namespace qvfuzz
