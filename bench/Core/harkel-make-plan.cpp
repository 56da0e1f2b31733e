// Writes a synthetic plan file: N files over a directory tree shaped like a real disk.
//
//   harkel-make-plan [--files N] [--seed S] [--out FILE]
//
// The same N and S always give the same bytes. The tree grows by preferential attachment (busy
// directories attract more subdirectories, so fan-out runs from 1 to thousands), is at most 12
// levels deep below the root, and has a few directories of 100,000+ files when N allows. Names
// vary from one character to over 100 bytes, some with accents, Greek, Cyrillic, CJK or emoji;
// sizes are log-normal with some empty files. Files are written directory by directory, in
// depth-first order, as a recursive listing would give them.
//
// A summary goes to standard error: files, directories, total bytes, empty files, bytes written.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

constexpr int MaxDepth = 12;

// SplitMix64: small, fast and the same on every platform (the standard distributions are not).
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // Uniform in [0, n).
    std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : Next() % n; }

    // Uniform in [low, high].
    std::int64_t Between(std::int64_t low, std::int64_t high)
    {
        return low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(high - low + 1)));
    }

    // Uniform in (0, 1].
    double Unit() { return (static_cast<double>(Next() >> 11) + 1.0) / 9007199254740992.0; }

    double Normal()
    {
        return std::sqrt(-2.0 * std::log(Unit())) * std::cos(6.283185307179586 * Unit());
    }

    bool Chance(double p) { return Unit() <= p; }

private:
    std::uint64_t m_state;
};

struct Directory
{
    std::uint32_t parent = 0;
    int depth = 0;
    std::string name;
    std::vector<std::uint32_t> children;
    std::uint64_t files = 0;
};

constexpr std::string_view Syllables[] = {
    "ka",  "ro",   "mi",    "ten",   "sol",   "var", "lib",   "app",   "dat",   "cfg",
    "img", "doc",  "src",   "bin",   "net",   "log", "tmp",   "usr",   "pro",   "ject",
    "re",  "port", "back",  "up",    "old",   "new", "test",  "build", "cache", "node",
    "mod", "ule",  "photo", "music", "video", "ar",  "chive",
};
constexpr std::string_view Extensions[] = {
    ".txt", ".jpg",  ".png", ".mp3",  ".mp4", ".pdf", ".so",   ".o",
    ".h",   ".cpp",  ".py",  ".json", ".xml", ".log", ".gz",   ".tar",
    ".db",  ".html", ".js",  ".css",  ".iso", ".mkv", ".flac", "",
};
// UTF-8 pieces outside ASCII: accents, Greek, Cyrillic, CJK, emoji; capitals apart, so that
// directory names never differ from a sibling's by case alone.
constexpr std::string_view ForeignLower[] = {
    "\xC3\xA9",
    "\xC3\xBC",
    "\xC3\xB8",
    "\xC3\x9F",
    "\xC3\xB1",
    "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1",
    "\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5",
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
    "\xE5\x86\x99\xE7\x9C\x9F",
    "\xF0\x9F\x98\x80",
    "\xF0\x9F\x8E\xB5",
};
constexpr std::string_view ForeignUpper[] = {"\xC3\x89", "\xC3\x9C"};
constexpr std::string_view TopLevel[] = {"home",
                                         "usr",
                                         "var",
                                         "srv",
                                         "opt",
                                         "data",
                                         "M\xC3\xA9"
                                         "dia"};

template <typename T, std::size_t N> const T& Pick(Random& random, const T (&items)[N])
{
    return items[random.Below(N)];
}

std::string Word(Random& random, int syllables)
{
    std::string word;
    for (int i = 0; i < syllables; ++i)
        word += Pick(random, Syllables);
    return word;
}

// A name of varied length and script; lower-case ASCII for directories, so that no two
// siblings differ only in case.
std::string MakeName(Random& random, bool directory)
{
    std::string name;
    const double style = random.Unit();
    // Long names are rarer for directories, whose names every path below them repeats.
    const double longUpTo = directory ? 0.72 : 0.80;
    if (style < 0.15) { // short: "a", "x7"
        name = static_cast<char>('a' + random.Below(26));
        if (random.Chance(0.6))
            name += std::to_string(random.Below(100));
    } else if (style < 0.70) { // ordinary
        name = Word(random, static_cast<int>(random.Between(1, 3)));
        if (random.Chance(0.4)) {
            name += '_';
            name += std::to_string(random.Below(10000));
        }
    } else if (style < longUpTo) { // long and descriptive, up to well over 100 bytes
        const int words = static_cast<int>(random.Between(5, 16));
        for (int i = 0; i < words; ++i) {
            if (i > 0)
                name += '-';
            name += Word(random, static_cast<int>(random.Between(1, 3)));
        }
    } else { // non-ASCII
        const int pieces = static_cast<int>(random.Between(1, 4));
        for (int i = 0; i < pieces; ++i) {
            if (random.Chance(0.5))
                name += Word(random, 1);
            name += directory || random.Chance(0.8) ? Pick(random, ForeignLower)
                                                    : Pick(random, ForeignUpper);
        }
    }
    if (!directory) {
        if (random.Chance(0.1) && name.size() < 8 && name[0] >= 'a' && name[0] <= 'z')
            name[0] = static_cast<char>(name[0] - 'a' + 'A'); // "Makefile", "Readme"
        name += Pick(random, Extensions);
    }
    return name;
}

// Log-normal around 10 KB with a long tail up to gigabytes; 2% empty.
std::int64_t MakeSize(Random& random)
{
    if (random.Chance(0.02))
        return 0;
    const double size = std::exp(9.2 + 2.3 * random.Normal());
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(size), 1, std::int64_t{64} << 30);
}

class Output
{
public:
    explicit Output(std::FILE* file) : m_file(file) { m_buffer.reserve(BufferSize + 4096); }
    ~Output() { Flush(); }

    void Append(std::string_view text)
    {
        m_buffer += text;
        if (m_buffer.size() >= BufferSize)
            Flush();
    }

    void Flush()
    {
        if (!m_buffer.empty() &&
            std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) {
            std::perror("harkel-make-plan: write");
            std::exit(1);
        }
        m_written += m_buffer.size();
        m_buffer.clear();
    }

    std::uint64_t Written() const { return m_written; }

private:
    static constexpr std::size_t BufferSize = 1 << 20;
    std::FILE* m_file;
    std::string m_buffer;
    std::uint64_t m_written = 0;
};

// Names unique among siblings; a repeat gets a counter.
std::string UniqueName(Random& random, bool directory, std::unordered_set<std::string>& taken)
{
    std::string name = MakeName(random, directory);
    for (int n = 2; !taken.insert(name).second; ++n)
        name = MakeName(random, directory) + "~" + std::to_string(n);
    return name;
}

std::vector<Directory> MakeTree(Random& random, std::uint64_t fileCount)
{
    std::vector<Directory> dirs(1); // the root
    const std::uint64_t target = std::max<std::uint64_t>(fileCount / 16, std::size(TopLevel) + 1);
    std::vector<std::uint32_t> tickets; // one per directory plus one per child it has
    std::vector<std::unordered_set<std::string>> names(1);

    const auto add = [&](std::uint32_t parent, std::string name) {
        const auto index = static_cast<std::uint32_t>(dirs.size());
        dirs.push_back(Directory{parent, dirs[parent].depth + 1, std::move(name), {}, 0});
        dirs[parent].children.push_back(index);
        names.emplace_back();
        tickets.push_back(index);
        if (parent != 0)
            tickets.push_back(parent);
        return index;
    };
    for (const std::string_view name : TopLevel) {
        names[0].insert(std::string(name));
        add(0, std::string(name));
    }

    // Two very wide directories (a mail store, a package cache), picked once the tree has some
    // shape, take 5% of the directories made after that.
    std::vector<std::uint32_t> wide;
    while (dirs.size() < target) {
        if (wide.empty() && dirs.size() >= target / 10 && target > 20000) {
            while (wide.size() < 2) {
                const std::uint32_t pick = tickets[random.Below(tickets.size())];
                if (dirs[pick].depth >= 2 && dirs[pick].depth <= 6)
                    wide.push_back(pick);
            }
        }
        std::uint32_t parent = tickets[random.Below(tickets.size())];
        if (!wide.empty() && random.Chance(0.05))
            parent = wide[random.Below(wide.size())];
        if (dirs[parent].depth >= MaxDepth)
            continue;
        add(parent, UniqueName(random, true, names[parent]));
    }
    return dirs;
}

// Spreads the files: a few huge directories, the rest by heavy-tailed weights.
void SpreadFiles(Random& random, std::vector<Directory>& dirs, std::uint64_t fileCount)
{
    std::uint64_t left = fileCount;
    const std::uint64_t huge =
        fileCount >= 400000 ? std::min<std::uint64_t>(fileCount / 600000, 5) : 0;
    for (std::uint64_t i = 0; i < huge; ++i) {
        Directory& dir = dirs[1 + random.Below(dirs.size() - 1)];
        const auto files = std::min<std::uint64_t>(
            left, static_cast<std::uint64_t>(random.Between(100000, 200000)));
        dir.files += files;
        left -= files;
    }

    std::vector<double> cumulative;
    cumulative.reserve(dirs.size());
    double sum = 0;
    for (const Directory& dir : dirs) {
        // Deeper and childless directories tend to hold the files.
        const double weight = std::pow(random.Unit(), -1.3) * (dir.children.empty() ? 3.0 : 1.0) *
                              (dir.depth == 0 ? 0.01 : 1.0);
        sum += std::min(weight, 5000.0);
        cumulative.push_back(sum);
    }
    for (; left > 0; --left) {
        const double at = random.Unit() * sum;
        const auto found = std::lower_bound(cumulative.begin(), cumulative.end(), at);
        dirs[static_cast<std::size_t>(found - cumulative.begin())].files++;
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::uint64_t fileCount = 2'000'000;
    std::uint64_t seed = 1;
    const char* outPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--files" && i + 1 < argc) {
            fileCount = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--out" && i + 1 < argc) {
            outPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: harkel-make-plan [--files N] [--seed S] [--out FILE]\n");
            return 2;
        }
    }
    std::FILE* file = outPath ? std::fopen(outPath, "wb") : stdout;
    if (!file) {
        std::perror(outPath);
        return 1;
    }

    Random random(seed);
    std::vector<Directory> dirs = MakeTree(random, fileCount);
    SpreadFiles(random, dirs, fileCount);

    std::uint64_t totalBytes = 0;
    std::uint64_t emptyFiles = 0;
    int deepest = 0;
    std::uint64_t widest = 0;
    std::uint64_t fullest = 0;
    {
        Output out(file);
        out.Append("# Synthetic plan: harkel-make-plan --files " + std::to_string(fileCount) +
                   " --seed " + std::to_string(seed) + "\n\n");

        // Depth-first, children in creation order; the path is kept as a stack of lengths.
        std::string path;
        std::vector<std::pair<std::uint32_t, std::size_t>> stack{{0, 0}};
        std::unordered_set<std::string> taken;
        std::string line;
        while (!stack.empty()) {
            const auto [index, length] = stack.back();
            stack.pop_back();
            const Directory& dir = dirs[index];
            path.resize(length);
            if (index != 0)
                path += "/" + dir.name;
            deepest = std::max(deepest, dir.depth);
            widest = std::max<std::uint64_t>(widest, dir.children.size());
            fullest = std::max(fullest, dir.files);

            taken.clear();
            for (const std::uint32_t child : dir.children)
                taken.insert(dirs[child].name);
            for (std::uint64_t f = 0; f < dir.files; ++f) {
                const std::int64_t size = MakeSize(random);
                totalBytes += static_cast<std::uint64_t>(size);
                emptyFiles += size == 0;
                line = std::to_string(size);
                line += '\t';
                line += path;
                line += '/';
                line += UniqueName(random, false, taken);
                line += '\n';
                out.Append(line);
            }
            for (auto child = dir.children.rbegin(); child != dir.children.rend(); ++child)
                stack.emplace_back(*child, path.size());
        }
        out.Flush();
        std::fprintf(stderr,
                     "files=%llu directories=%zu total_bytes=%llu empty_files=%llu depth=%d "
                     "widest=%llu fullest=%llu plan_bytes=%llu\n",
                     static_cast<unsigned long long>(fileCount), dirs.size(),
                     static_cast<unsigned long long>(totalBytes),
                     static_cast<unsigned long long>(emptyFiles), deepest,
                     static_cast<unsigned long long>(widest),
                     static_cast<unsigned long long>(fullest),
                     static_cast<unsigned long long>(out.Written()));
    }
    if (outPath && std::fclose(file) != 0) {
        std::perror(outPath);
        return 1;
    }
    return 0;
}
