/*
 * Makes the temporary tool folder the whole PATH and writes executable scripts into it. The
 * EnvGuard member is constructed before the constructor body runs, so it saves the old PATH first.
 */
#include "Support/FakeTools.h"

#include <cstdlib>
#include <filesystem>

namespace harkel::test {

FakeTools::FakeTools()
{
    ::setenv("PATH", m_tools.PathString().c_str(), 1);
}

FakeTools::~FakeTools() = default;

void FakeTools::Add(std::string_view name, std::string_view body) const
{
    const auto path = m_tools.WriteFile(name, "#!/bin/sh\n" + std::string(body) + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
}

} // namespace harkel::test
