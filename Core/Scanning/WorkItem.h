#pragma once

#include "Core/Scanning/IFileSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace harkel::core {

class DirectoryNode;

// The identities of the directories on a work item's path, from the item up to the root, kept
// only while a scan follows symbolic links. Shared by the items below, never changed.
struct AncestorChain
{
    DirectoryIdentity Identity;
    std::shared_ptr<const AncestorChain> Parent;

    bool Contains(const DirectoryIdentity& identity) const
    {
        for (const AncestorChain* link = this; link; link = link->Parent.get()) {
            if (link->Identity == identity)
                return true;
        }
        return false;
    }
};

// One directory queued for listing.
struct WorkItem
{
    std::string AbsolutePath;
    DirectoryNode* Node = nullptr;                  // not owning: the session's tree owns it
    std::optional<std::int64_t> VolumeId;           // the device the directory is taken to be on
    std::shared_ptr<const AncestorChain> Ancestors; // this directory and those above it, or null
    // What the parent's listing saw at the path; absent for the root.
    std::optional<ExpectedDirectory> Expected = std::nullopt;

    bool operator==(const WorkItem&) const = default;
};

} // namespace harkel::core
