#pragma once

#include "Support/EnvGuard.h"
#include "Support/TempDir.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace harkel::test {

// A folder of small shell scripts standing in for command-line tools, made the whole search
// path while the object lives (the previous PATH is restored after). Scripts run under /bin/sh
// and must call other programs by absolute path.
class FakeTools
{
public:
    FakeTools();
    ~FakeTools();
    FakeTools(const FakeTools&) = delete;
    FakeTools& operator=(const FakeTools&) = delete;

    // Writes an executable script "#!/bin/sh" + body under that name.
    void Add(std::string_view name, std::string_view body) const;

    std::filesystem::path Path(std::string_view name) const { return m_tools.Path() / name; }

    // A scratch folder beside the tools, for logs and markers.
    const TempDir& Scratch() const { return m_scratch; }

private:
    EnvGuard m_path{"PATH"};
    TempDir m_tools;
    TempDir m_scratch;
};

} // namespace harkel::test
