// Measures what the size tree costs per file entry: scans a synthetic tree that an in-memory
// file system makes up on demand (so the tree is the only thing that grows), then compares the
// process's resident memory and the heap in use before and after.
//
//   harkel-tree-memory-bench [--files N] [--per-dir K] [--workers W]
//
// File names are 9 to 15 bytes, short enough to be stored inline.
#include "Core/Scanning/IFileSystem.h"
#include "Core/Scanning/ScanSession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace harkel::core;

namespace {

std::string Numbered(const char* prefix, long number)
{
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}

// Root "/" holds directories d0 … d(D-1); each holds K files. Nothing is stored.
class SyntheticFileSystem final : public IFileSystem
{
public:
    // The directory count rounds up so that a remainder gets a directory of its own: 250 files at
    // 100 each give (250 + 99) / 100 = 3. A perDirectory of 0 would divide by zero, so main
    // rejects it first.
    SyntheticFileSystem(long files, long perDirectory)
        : m_files(files), m_perDirectory(perDirectory),
          m_directories((files + perDirectory - 1) / perDirectory)
    {}

    // Makes each listing from the path alone and only reads fields set in the constructor, so scan
    // workers can call it at the same time without a lock.
    DirectoryListing List(const std::string& path) const override
    {
        if (path == "/") {
            std::vector<ListedDirectory> directories;
            directories.reserve(static_cast<std::size_t>(m_directories));
            for (long d = 0; d < m_directories; ++d)
                directories.push_back({Numbered("d", d), false, 1});
            return DirectoryListing(std::vector<ListedFile>{}, std::move(directories));
        }
        // Skips the "/d" in front of the number, so "/d17" gives 17. This relies on the names
        // handed out for "/" above; change both together.
        const long d = std::strtol(path.c_str() + 2, nullptr, 10);
        const long first = d * m_perDirectory;
        // The last directory may be short: with 250 files at 100 each, directory 2 starts at file
        // 200 and gets min(100, 50) = 50.
        const long count = std::min(m_perDirectory, m_files - first);
        std::vector<ListedFile> files;
        files.reserve(static_cast<std::size_t>(count));
        // The number in the name runs on across directories, so no two files in the tree share a
        // name. Sizes cycle through five values from 4096 to 20480, so none is empty.
        for (long f = 0; f < count; ++f)
            files.push_back({Numbered("file", first + f), 4096 * (1 + (f % 5)), std::nullopt,
                             16'000'000'000'000'000 + f});
        // No subdirectories, which ends the scan one level below the root.
        return DirectoryListing(std::move(files), {});
    }

    long Directories() const { return m_directories; }

private:
    long m_files;
    long m_perDirectory;
    long m_directories;
};

// The second field of statm is the resident size in pages; the first is read only to get past it.
// If the file cannot be read, the result is 0.
long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Adds the blocks malloc handed out from its arenas to those it mapped separately, because large
// allocations such as big vectors are found only in the second figure.
long HeapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

} // namespace

int main(int argc, char** argv)
{
    long files = 2'000'000;
    long perDirectory = 100;
    long workers = ScanOptions::DefaultWorkerCount();
    // Takes arguments in pairs of option and value. An option left without its value makes argc
    // even, which the check below turns into the usage message.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view arg = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (arg == "--files")
            files = value;
        else if (arg == "--per-dir")
            perDirectory = value;
        else if (arg == "--workers")
            workers = value;
    }
    // Text that is not a number parses as 0, so it fails here as well.
    if (files < 1 || perDirectory < 1 || workers < 1 || argc % 2 == 0) {
        std::fputs("usage: harkel-tree-memory-bench [--files N] [--per-dir K] [--workers W]\n",
                   stderr);
        return 2;
    }

    auto fileSystem = std::make_shared<SyntheticFileSystem>(files, perDirectory);
    ScanOptions options;
    options.WorkerCount = static_cast<std::int32_t>(workers);
    ::malloc_trim(0);
    // Sampled once the file system and options exist and free heap memory has been given back, so
    // neither is counted as growth of the tree.
    const long residentBefore = ResidentBytes();
    const long heapBefore = HeapInUse();

    ScanSession session("/", fileSystem, options, 1);
    // The result holds the root, so the tree is still alive when the second samples are taken.
    const ScanResult result = session.RunAsync({}).Get();
    ::malloc_trim(0); // freed listings do not count
    const long residentAfter = ResidentBytes();
    const long heapAfter = HeapInUse();

    // Divides by files alone, so the cost of directory nodes is spread over them: at 100 files per
    // directory each file carries a hundredth of a node. A smaller --per-dir therefore raises the
    // figure.
    const double perFileResident = double(residentAfter - residentBefore) / double(files);
    const double perFileHeap = double(heapAfter - heapBefore) / double(files);
    std::printf("files=%lld dirs=%ld state=%s ms=%lld resident=+%.1f MiB heap=+%.1f MiB "
                "resident_per_file=%.1f heap_per_file=%.1f\n",
                static_cast<long long>(result.Root->TotalItems()), fileSystem->Directories() + 1,
                ToString(result.FinalState),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(result.Duration).count()),
                double(residentAfter - residentBefore) / 1048576.0,
                double(heapAfter - heapBefore) / 1048576.0, perFileResident, perFileHeap);
    return 0;
}
