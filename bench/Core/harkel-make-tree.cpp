// Writes a synthetic tree to disk for the scan benchmarks:
//
//   harkel-make-tree <folder> [--files N] [--per-dir K] [--fanout F] [--dirs D]
//
// Breadth first: every directory gets K files and F subdirectories until N files exist, and no
// more subdirectories once D directories exist (the folder itself included; default no limit),
// so a tree of D folders of K files each needs N = D × K. File
// sizes cycle through 0 bytes, 1 byte, 100 bytes and 6000 bytes, and names through short
// (stored inline) and long ones; there are no links, so du must agree with the scan.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ParseCount(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *end == '\0' && value >= 0;
}

bool WriteFile(const std::string& path, std::size_t bytes)
{
    static const std::string content(6000, 'x');
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        bytes == 0 || ::write(fd, content.data(), bytes) == static_cast<ssize_t>(bytes);
    return ::close(fd) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    long files = 300000;
    long perDirectory = 20;
    long fanout = 4;
    long maxDirectories = -1;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        bool ok = true;
        if (arg == "--files" && i + 1 < argc)
            ok = ParseCount(argv[++i], files);
        else if (arg == "--per-dir" && i + 1 < argc)
            ok = ParseCount(argv[++i], perDirectory) && perDirectory > 0;
        else if (arg == "--fanout" && i + 1 < argc)
            ok = ParseCount(argv[++i], fanout) && fanout > 0;
        else if (arg == "--dirs" && i + 1 < argc)
            ok = ParseCount(argv[++i], maxDirectories) && maxDirectories > 0;
        else if (!arg.starts_with("--") && folder.empty())
            folder = arg;
        else
            ok = false;
        if (!ok) {
            std::fputs("usage: harkel-make-tree <folder> [--files N] [--per-dir K] [--fanout F] "
                       "[--dirs D]\n",
                       stderr);
            return 2;
        }
    }
    if (folder.empty() || (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)) {
        std::fprintf(stderr, "harkel-make-tree: cannot make '%s'\n", folder.c_str());
        return 1;
    }
    static constexpr std::size_t Sizes[] = {0, 1, 100, 6000};
    long made = 0;
    long directories = 1;
    std::deque<std::string> pending{folder};
    while (made < files && !pending.empty()) {
        const std::string directory = std::move(pending.front());
        pending.pop_front();
        for (long f = 0; f < perDirectory && made < files; ++f, ++made) {
            std::string name = made % 3 == 0 ? "f" : "a-longer-file-name-";
            name += std::to_string(made);
            if (made % 3 != 0)
                name += ".data";
            if (!WriteFile(directory + "/" + name, Sizes[made % 4])) {
                std::fprintf(stderr, "harkel-make-tree: cannot write in '%s': %s\n",
                             directory.c_str(), std::strerror(errno));
                return 1;
            }
        }
        for (long d = 0; d < fanout && (maxDirectories < 0 || directories < maxDirectories); ++d) {
            std::string child = directory;
            child += "/dir";
            child += std::to_string(d);
            if (::mkdir(child.c_str(), 0755) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "harkel-make-tree: cannot make '%s'\n", child.c_str());
                return 1;
            }
            ++directories;
            pending.push_back(std::move(child));
        }
    }
    std::printf("files=%ld dirs=%ld\n", made, directories);
    return 0;
}
